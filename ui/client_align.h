// Keeps a control filling its parent inside a fixed inset, however the parent
// is resized: the parent's own contents margins (which a group box sets for
// its frame) play no part.
#pragma once

#include <QMargins>

class QWidget;

namespace velmira {

void AlignClient(QWidget* control, QMargins inset);

}  // namespace velmira
