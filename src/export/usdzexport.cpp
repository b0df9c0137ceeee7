#include "export/usdzexport.h"

#include "export/exportsave.h"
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
    const std::optional<QString> failure = write(rack, path);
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
