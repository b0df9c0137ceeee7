#include "export/usdzexport.h"

#include "export/exportsave.h"
#include "export/exportwait.h"
#include "export/filechooser.h"
#include "export/usdz.h"


namespace zr::Export3D {

bool exportUsdz(const Rack& rack, QWidget* parent, const std::function<void(const QString&)>& alert) {
    SaveRequest request;
    request.suggestedName = FileChooser::safeFileStem(rack.name) + QStringLiteral(".usdz");
    request.filterName = QStringLiteral("Modèles 3D USDZ (*.usdz)");
    request.suffix = QStringLiteral("usdz");
    const QString path = FileChooser::askSavePath(parent, request);
    if (path.isEmpty()) return false;
    // The scene is taken here (it reads the photos and the settings); its text, pictures and zip are
    // made and the file written on a worker while a progress window waits. A cancel stops the work
    // up to the write; one that comes while the file is being written comes too late and the file is
    // written, as told.
    const Scene snapshot = scene(rack, true, false, false);
    Usdz::Progress progress;
    bool writing = false;
    std::optional<QString> failure;
    Export::runWaiting(parent,
                       {QStringLiteral("Modèle 3D (USDZ)"), QStringLiteral("Enregistrement du modèle 3D…"),
                        Usdz::Progress::steps(snapshot), [&progress] { return progress.done.load(); },
                        [&progress] { progress.stop.store(true); }},
                       [&] {
                           const QByteArray data = Usdz::file(snapshot, &progress);
                           if (progress.stop.load()) return;
                           writing = true;
                           failure = writeUsdz(data, path);
                       });
    if (!writing) return false;
    if (!failure) return true;
    // The one sentence of this export, whatever failed (the earlier file, if any, is left whole),
    // alone: no title above it.
    if (alert)
        alert(usdzFailure());
    else
        ExportAlert::show(parent, usdzFailure(), QString());
    return false;
}

} // namespace zr::Export3D
