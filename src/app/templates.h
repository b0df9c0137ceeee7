#pragma once

// Rack templates: whole racks saved under a name, from which new racks are made. The user's
// templates live in "modeles.json"; the built-in ones are made above this library (they need the
// catalogue and the automatic cabling) and handed to the store by a function.

#include "model/coding.h"
#include "model/model.h"

#include "app/rackformats.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace zr {

struct RackTemplate {
    QUuid id = freshId();
    QString name;
    Rack rack;

    // A new rack from the template: a copy of its rack under a new identifier, named after the
    // template. Devices, cables and groups keep their identifiers, so the cables still join them.
    Rack instantiated() const;

    friend bool operator==(const RackTemplate&, const RackTemplate&) = default;
};

// The file form: a JSON array of {id, name, rack}, the rack as the project file holds it.
Result<QList<RackTemplate>> decodeRackTemplates(const QByteArray& bytes);
Result<QByteArray> encodeRackTemplates(const QList<RackTemplate>& templates);

// The user's templates, and the built-in ones beside them (never written, never mixed in).
class TemplateStore : public QObject {
    Q_OBJECT
public:
    using Builtins = std::function<QList<RackTemplate>()>;

    // `builtins` makes the built-in templates; it is called once, when they are first asked for.
    explicit TemplateStore(const QString& path, Builtins builtins = {}, QObject* parent = nullptr);

    // The one instance of the program, on "modeles.json" in the program's folder. Its built-in
    // templates come from the function given to setSharedBuiltins, which start-up calls once,
    // before any window asks for them: TemplateStore::setSharedBuiltins(&zr::builtinTemplates)
    // (src/cabling/builtintemplates.h).
    static TemplateStore& shared();
    static void setSharedBuiltins(Builtins builtins);
    static QString defaultPath();

    const QList<RackTemplate>& builtin() const;
    const QList<RackTemplate>& user() const { return m_user; }
    QString path() const { return m_file.path(); }

    // Saves a copy of the rack, renamed, as a new template at the end of the list. Names may repeat.
    void add(const Rack& rack, const QString& named);
    // Removes the template(s) with that identifier.
    void remove(const QUuid& id);

signals:
    void changed();

private:
    void save();
    void setBuiltins(Builtins builtins);

    UserListFile m_file;
    QList<RackTemplate> m_user;
    Builtins m_makeBuiltins;
    mutable std::optional<QList<RackTemplate>> m_builtin;
};

} // namespace zr
