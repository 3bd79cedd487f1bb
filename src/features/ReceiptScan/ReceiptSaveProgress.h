#pragma once

#include <QWidget>

class QLabel;

namespace pennafor {

class LinearProgress;
class TokenLabel;

/// The card the receipt sheet shows while it saves: what is being saved, a bar
/// with two fixed positions, and the two save steps with a check mark for the
/// finished one and a spinner for the running one. No actions, no state of its
/// own beyond what it is given.
class ReceiptSaveProgress : public QWidget {
    Q_OBJECT
public:
    enum class Step { Saving, Placing };

    explicit ReceiptSaveProgress(QWidget* parent = nullptr);

    void setState(int count, Step step, bool batch);

    static QString label(Step step, bool batch);
    static QString title(int count, bool batch);

    QString titleText() const;
    int barValue() const; ///< out of 100
    bool hintShown() const;
    /// What stands before the step's label: "spinner", "checkmark.circle.fill" or "circle".
    QString indicator(Step step) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QWidget* host = nullptr;
        QWidget* indicator = nullptr;
        QString indicatorName;
        TokenLabel* label = nullptr;
    };

    QWidget* m_card;
    TokenLabel* m_title;
    LinearProgress* m_bar;
    QList<Row> m_rows;
    TokenLabel* m_hint;
};

} // namespace pennafor
