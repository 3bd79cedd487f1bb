#pragma once

#include <QFrame>

class QHBoxLayout;
class QVBoxLayout;

namespace pennafor {

class FadeVeil;
class TokenLabel;

/// A titled card holding one chart or list; while busy its content fades to 45 %.
class ChartCard : public QFrame {
    Q_OBJECT
public:
    explicit ChartCard(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    /// Where the header's accessories go, at the trailing end of the title row.
    QHBoxLayout* actions() const { return m_actions; }
    QVBoxLayout* content() const { return m_content; }
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    qreal contentOpacity() const;
    /// Built in place of `shown` (its section built anew), the card starts
    /// from how dim `shown` looks and eases from there to its own busy look,
    /// as any change of busy does.
    void continueFrom(const ChartCard& shown);
    /// The same for the cards in `built` (itself one, or holding some),
    /// each continuing the card at its place among those in `shown`.
    static void continueCards(const QWidget& shown, QWidget& built);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TokenLabel* m_title = nullptr;
    QHBoxLayout* m_actions = nullptr;
    QVBoxLayout* m_content = nullptr;
    FadeVeil* m_veil = nullptr;
    bool m_busy = false;
};

/// The card surface shared by cards and tiles.
void paintCardSurface(QWidget* widget);
/// The same, drawn where `exposed` asks for it.
void paintCardSurface(QWidget* widget, const QRect& exposed);

} // namespace pennafor
