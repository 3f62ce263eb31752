#pragma once
// An item view that reports every left click inside it, on an item or on the empty space around the
// items, once the view has moved its current item and selection.

#include <QMouseEvent>
#include <functional>

namespace orvex {

template <typename View> class ReportsClicks : public View {
public:
    using View::View;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        View::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && onClick &&
            this->viewport()->rect().contains(event->position().toPoint()))
            onClick();
    }
};

} // namespace orvex
