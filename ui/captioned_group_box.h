// A group box drawn as the desktop draws one: its caption stands on the top
// line of the frame, which breaks around it, so that the controls placed just
// below the caption sit inside the frame, clear of it.
#pragma once

#include <QGroupBox>

namespace velmira {

class CaptionedGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit CaptionedGroupBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmira
