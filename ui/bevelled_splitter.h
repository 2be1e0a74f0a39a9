// A splitter whose handles are drawn as a raised bevel, light above and dark
// below, the look of the border the user drags between two panels.
#pragma once

#include <QSplitter>

namespace velmira {

class BevelledSplitter : public QSplitter {
    Q_OBJECT

public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace velmira
