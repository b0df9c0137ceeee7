/*
 * Hands the symbol name and colour straight to the shared symbolIcon().
 */
#include "elevation/icons.h"

#include "app/symbols.h"

namespace zr {

QIcon elevationIcon(const QString& name, const QColor& colour) {
    return symbolIcon(name, colour);
}

} // namespace zr
