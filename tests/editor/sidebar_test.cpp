// The library panel's photo tools as the sidebar runs them: each tool name reaches its command on
// the shared photo bank, with its panel and alert.

#include "editor/sidebar.h"
#include "panels/librarypanel.h"
#include "photos/photocommands.h"
#include "photos/photoeditor.h"
#include "photos/photostore.h"

#include "editor_fixture.h"

#include <QDir>
#include <QPointer>
#include <QTest>

using namespace zr;
using namespace zr::test;

namespace {

class SidebarPhotoTools : public EditorFixture {
protected:
    void SetUp() override {
        PhotoCommands::dialogs().saveZip = [this](QWidget*, const QString& name) {
            asked.append(name);
            return std::optional<QString>(zip);
        };
        PhotoCommands::dialogs().openZip = [this](QWidget*, const QString& message) {
            asked.append(message);
            return std::optional<QString>(zip);
        };
        PhotoCommands::dialogs().chooseFolder = [this](QWidget*, const QString& message) {
            asked.append(message);
            return std::optional<QString>();
        };
        PhotoCommands::dialogs().show = [this](QWidget*, const PhotoCommands::Alert& alert) {
            shown.append(alert.message);
            return answer;
        };
    }
    void TearDown() override {
        PhotoCommands::dialogs() = PhotoCommands::platformDialogs();
        for (QWidget* w : PhotoEditorWindow::windows())
            w->close();
    }
    void run(const QString& tool, const DeviceSpec* spec = nullptr) {
        EditorSidebar sidebar(&editor());
        ASSERT_TRUE(sidebar.library()->onPhotoTool);
        sidebar.library()->onPhotoTool(tool, spec);
    }

    QTemporaryDir dir;
    QString zip = QDir(dir.path()).filePath(QStringLiteral("photos.zip"));
    QStringList asked;
    QStringList shown;
    int answer = 0;
};

} // namespace

TEST_F(SidebarPhotoTools, EachToolRunsItsCommand) {
    run(QStringLiteral("exportArchive"));
    EXPECT_EQ(asked.value(0), QStringLiteral("Photos produits Zelvar Rack.zip"));
    EXPECT_EQ(shown.value(0), QStringLiteral("0 photo exportée"));
    EXPECT_TRUE(QFileInfo(zip).isFile());

    answer = 2; // "Annuler" at the question
    run(QStringLiteral("importArchive"));
    EXPECT_EQ(asked.value(1), QStringLiteral("Archive de photos exportée depuis Zelvar Rack"));
    EXPECT_EQ(shown.value(1), QStringLiteral("Si une photo existe déjà ?"));
    EXPECT_EQ(shown.size(), 2);

    run(QStringLiteral("folder")); // cancelled: no alert
    EXPECT_TRUE(asked.value(2).startsWith(QStringLiteral("Dossier de photos nommées")));
    EXPECT_EQ(shown.size(), 2);

    run(QStringLiteral("tidy"));
    EXPECT_EQ(shown.value(2), QStringLiteral("Rien à nettoyer"));
}

TEST_F(SidebarPhotoTools, TheThumbnailOpensTheEditorOnTheFrontPhoto) {
    DeviceSpec spec;
    spec.id = QStringLiteral("Marque|Modèle");
    spec.brand = QStringLiteral("Marque");
    spec.model = QStringLiteral("Modèle");
    run(QStringLiteral("edit"), &spec);
    const QList<QWidget*> windows = PhotoEditorWindow::windows();
    ASSERT_EQ(windows.size(), 1);
    auto* view = windows[0]->findChild<PhotoEditorView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model().side(), PhotoStore::Side::front);
    EXPECT_EQ(view->model().spec().id, spec.id);
    run(QStringLiteral("edit"), nullptr); // no model: nothing opens
    EXPECT_EQ(PhotoEditorWindow::windows().size(), 1);
}
