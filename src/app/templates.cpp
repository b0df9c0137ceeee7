/*
 * Turns racks into reusable templates and keeps the user's list of them in a JSON file. The store
 * decodes the file when constructed; after that, add and remove change the list in memory, rewrite
 * the file through save and emit changed. Built-in templates come from a function and are cached
 * apart from the user's list, so they do not reach the file. The shared store is created on first
 * use, and the function for its built-ins can be set before or after that.
 */
#include "app/templates.h"

#include "app/app.h"

#include <QDir>

namespace zr {

Rack RackTemplate::instantiated() const {
    Rack copy = rack;
    copy.id = freshId();
    copy.name = name;
    return copy;
}

// ---------------------------------------------------------------- file form

namespace {

bool readTemplate(const json::Value& o, const json::Where& where, RackTemplate& t, QString& error) {
    json::Reader r(o, where, error);
    // Points at the caller's `where`, so an error inside the rack can be traced to its template;
    // both are locals and must outlast the read.
    const json::Where rackWhere{"du rack", -1, &where};
    // Stops at the first field that fails, leaving `t` partly filled, so the caller must drop it.
    return r.uuid("id", t.id) && r.text("name", t.name) && r.object("rack", t.rack, rackWhere, readRack);
}

std::uint32_t writeTemplate(json::Document& doc, const RackTemplate& t, const json::Where& where,
                            QString& error) {
    json::Writer w(doc, where, error);
    w.uuid("id", t.id);
    w.text("name", t.name);
    const json::Where rackWhere{"du rack", -1, &where};
    w.value("rack", writeRack(doc, t.rack, rackWhere, error));
    return w.node();
}

} // namespace

Result<QList<RackTemplate>> decodeRackTemplates(const QByteArray& bytes) {
    using R = Result<QList<RackTemplate>>;
    const auto doc = parseDocument(bytes);
    if (!doc) return R::failure(doc.error());
    const json::Value root = doc->root();
    const QString listText = QStringLiteral("la liste des modèles de rack");
    const json::Subject s{{}, nullptr, -1, &listText};
    QString error;
    QList<RackTemplate> templates;
    if (json::expectArray(root, s, error)) {
        templates.reserve(root.size());
        // The first error ends the loop and the templates already read are dropped below: a short
        // list returned as a success would later be saved over the full one.
        for (std::uint32_t i = 0; i < root.size() && error.isEmpty(); ++i) {
            const json::Where where{"du modèle %1", int(i)};
            RackTemplate t;
            if (json::expectObject(root.at(i), s.elementAt(int(i)), error) &&
                readTemplate(root.at(i), where, t, error))
                templates.append(std::move(t));
        }
    }
    if (!error.isEmpty()) return R::failure(QStringLiteral("Fichier illisible : %1.").arg(error));
    return templates;
}

Result<QByteArray> encodeRackTemplates(const QList<RackTemplate>& templates) {
    QString error;
    json::Document doc;
    const json::Where root;
    doc.setRoot(json::writeRecords(doc, templates, "du modèle %1", root, error, writeTemplate));
    if (!error.isEmpty())
        return Result<QByteArray>::failure(QStringLiteral("Enregistrement impossible : %1.").arg(error));
    return doc.write(false);
}

// ---------------------------------------------------------------- the store

namespace {
TemplateStore::Builtins& sharedBuiltins() {
    // Built on first call, so it is ready whatever the order in which static objects are
    // initialised.
    static TemplateStore::Builtins builtins;
    return builtins;
}
TemplateStore* sharedStore = nullptr;
} // namespace

TemplateStore::TemplateStore(const QString& path, Builtins builtins, QObject* parent)
    : QObject(parent), m_file(path), m_makeBuiltins(std::move(builtins)) {
    const std::optional<QByteArray> bytes = m_file.read();
    if (!bytes) return;
    auto decoded = decodeRackTemplates(*bytes);
    if (!decoded) {
        // Returning before save() keeps the constructor from writing an empty list over content it
        // could not decode.
        m_file.markUnreadable();
        return;
    }
    m_user = std::move(decoded).value();
    save();
}

TemplateStore& TemplateStore::shared() {
    // Lives for the whole process; never destroyed, so that no view outlives it.
    if (!sharedStore) sharedStore = new TemplateStore(defaultPath(), sharedBuiltins());
    return *sharedStore;
}

void TemplateStore::setSharedBuiltins(Builtins builtins) {
    sharedBuiltins() = builtins;
    // An existing store holds its own copy of the function, so it must be handed the new one.
    if (sharedStore) sharedStore->setBuiltins(std::move(builtins));
}

void TemplateStore::setBuiltins(Builtins builtins) {
    m_makeBuiltins = std::move(builtins);
    // The next builtin() call makes the list anew; references it returned earlier must not be used
    // after this.
    m_builtin.reset();
    emit changed();
}

QString TemplateStore::defaultPath() {
    return QDir(supportFolderPath()).filePath(QStringLiteral("modeles.json"));
}

const QList<RackTemplate>& TemplateStore::builtin() const {
    // An unset optional means "not made yet", so an empty list counts as made and the function is
    // not called again for it.
    if (!m_builtin) m_builtin = m_makeBuiltins ? m_makeBuiltins() : QList<RackTemplate>{};
    return *m_builtin;
}

void TemplateStore::add(const Rack& rack, const QString& named) {
    RackTemplate t;
    t.name = named;
    t.rack = rack;
    // The rack still carries its source's identifier here; instantiated() replaces it in each
    // copy.
    t.rack.name = named;
    m_user.append(std::move(t));
    save();
    emit changed();
}

void TemplateStore::remove(const QUuid& id) {
    m_user.removeIf([&](const RackTemplate& t) { return t.id == id; });
    save();
    emit changed();
}

void TemplateStore::save() {
    const auto bytes = encodeRackTemplates(m_user);
    if (!bytes) return;
    m_file.write(bytes.value());
}

} // namespace zr
