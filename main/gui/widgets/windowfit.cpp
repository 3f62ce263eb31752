#include "gui/widgets/windowfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtMath>
#include <algorithm>

namespace orvex {

namespace {

// The text as drawn: "&&" shows one ampersand, a single "&" marks the mnemonic and is not drawn.
QString shownText(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

int textWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

QSize textSize(const QFontMetrics& fm, const QString& text) {
    return {textWidth(fm, text), fm.height() * int(text.count(QLatin1Char('\n')) + 1)};
}

// The room between a button's edge and its caption: the frame, the default-button ring and a little air.
int buttonPadding(const QPushButton* button) {
    const QStyle* style = button->style();
    return style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
           style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, button) + 2;
}

// How much a button must grow for a caption of these lines (1 when it fits as it is).
double growthFor(const QPushButton* button, const QString& caption) {
    const QSize need = textSize(button->fontMetrics(), shownText(caption));
    const int pad = buttonPadding(button);
    return std::max(double(need.width() + 2 * pad) / std::max(button->width(), 1),
                    double(need.height() + 2 * pad) / std::max(button->height(), 1));
}

// A button caption too long for one line goes onto two, broken at the blank that makes the longer line
// shortest, when the button then needs to grow less.
void wrapButtonCaption(QPushButton* button) {
    const QString text = button->text();
    if (text.contains(QLatin1Char('\n')))
        return;
    double least = growthFor(button, text);
    QString best;
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); least > 1.0 && i > 0;
         i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const QString wrapped = text.left(i) + QLatin1Char('\n') + text.mid(i + 1);
        if (const double growth = growthFor(button, wrapped); growth < least) {
            least = growth;
            best = wrapped;
        }
    }
    if (!best.isEmpty())
        button->setText(best);
}

// The size a widget needs to show its caption whole; empty when it has no caption to fit.
QSize captionSize(const QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap())
            return {};
        const int frame = label->frameWidth();
        const int indent =
            label->indent() >= 0 ? label->indent() : (frame > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0);
        const QSize text = textSize(fm, label->text());
        return {text.width() + 2 * (frame + label->margin()) + indent, text.height() + 2 * (frame + label->margin())};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        const QSize lines = textSize(fm, shownText(button->text()));
        const int pad = buttonPadding(button);
        return {lines.width() + 2 * pad, lines.height() + 2 * pad};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        if (static_cast<const QAbstractButton*>(w)->text().isEmpty())
            return {};
        return w->sizeHint();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return {};
        return {textWidth(fm, shownText(group->title())) + 4 * fm.horizontalAdvance(QLatin1Char('x')), fm.height()};
    }
    return {};
}

// Widgets whose children are placed by the program, not by the widget itself.
bool isContainer(const QWidget* w) {
    return !w->layout() && (qobject_cast<const QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
                            w->metaObject() == &QFrame::staticMetaObject);
}

template <typename F> void forEachPlaced(QWidget* container, F&& f) {
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        f(w);
        if (isContainer(w))
            forEachPlaced(w, f);
    }
}

QRect scaled(const QRect& r, double factor) {
    return {qRound(r.x() * factor), qRound(r.y() * factor), qCeil(r.width() * factor), qCeil(r.height() * factor)};
}

QScreen* screenFor(const QWidget* window, QPoint at) {
    if (QScreen* s = QGuiApplication::screenAt(at))
        return s;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The room the window manager's frame takes around the client area; a guess before the first show.
QMargins frameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (window->isVisible() && frame != client)
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    return {4, 28, 4, 4};
}

constexpr char kKeeperName[] = "orvexOnScreenKeeper";

// Whether the window manager has framed the window yet: before, the frame is only a guess.
bool framed(const QWidget* window) {
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

// Pulls the whole frame of a shown window inside the available area of its screen when it is not inside.
void pullInside(QWidget* window) {
    const QScreen* screen = screenFor(window, window->frameGeometry().center());
    if (window->isVisible() && screen && !screen->availableGeometry().contains(window->frameGeometry()))
        placeOnScreen(window, window->frameGeometry().topLeft());
}

// Keeps a shown window's whole frame on screen: when the window manager first places it (it may not know
// the window's final size then), and whenever the window grows. A window the operator moves is left where
// they put it.
class OnScreenKeeper final : public QObject {
public:
    explicit OnScreenKeeper(QWidget* window) : QObject(window) {
        setObjectName(QString::fromLatin1(kKeeperName));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            placing_ = true;
            break;
        case QEvent::Move:
            if (placing_ && framed(window)) {
                placing_ = false;
                pullInside(window);
            }
            break;
        case QEvent::Resize: {
            const auto* resize = static_cast<const QResizeEvent*>(event);
            if (resize->size().width() > resize->oldSize().width() ||
                resize->size().height() > resize->oldSize().height())
                pullInside(window);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool placing_ = false;
};

} // namespace

double fitCaptions(QWidget* window) {
    double factor = 1.0;
    if (window->layout())
        return factor;
    forEachPlaced(window, [](QWidget* w) {
        if (auto* button = qobject_cast<QPushButton*>(w))
            wrapButtonCaption(button);
    });
    forEachPlaced(window, [&](QWidget* w) {
        const QSize need = captionSize(w);
        if (need.isEmpty() || w->width() <= 0 || w->height() <= 0)
            return;
        factor = std::max({factor, double(need.width()) / w->width(), double(need.height()) / w->height()});
    });
    if (factor <= 1.0)
        return 1.0;
    forEachPlaced(window, [&](QWidget* w) {
        if (!w->parentWidget()->layout())
            w->setGeometry(scaled(w->geometry(), factor));
    });
    window->resize(qCeil(window->width() * factor), qCeil(window->height() * factor));
    return factor;
}

void placeOnScreen(QWidget* window, QPoint topLeft) {
    const QMargins m = frameMargins(window);
    const QScreen* screen = screenFor(window, topLeft);
    QRect frame(topLeft, window->size().grownBy(m));
    if (screen) {
        const QRect area = screen->availableGeometry();
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    }
    window->move(frame.topLeft());
}

void keepOnScreen(QWidget* window) {
    if (!window->findChild<OnScreenKeeper*>(QString::fromLatin1(kKeeperName), Qt::FindDirectChildrenOnly))
        new OnScreenKeeper(window);
    placeOnScreen(window, window->frameGeometry().topLeft());
}

} // namespace orvex
