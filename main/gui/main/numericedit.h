#pragma once
// The scan-interval editor: free text with a spin button. Up and down arrive as spin events
// (0 up, 1 down); a finished edit by key or by mouse arrives as its own signal.

#include <QAbstractSpinBox>

namespace orvex {

class NumericEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget* parent = nullptr);

    QString text() const;
    // Sets the text; a number that replaces another is selected, so the next digit typed replaces it.
    void setText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

signals:
    void spin(int direction);
    void appliedOnKey();
    void appliedOnMouse();

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace orvex
