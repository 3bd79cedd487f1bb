#pragma once

#include "core/hints/HintsStore.h"
#include "support/ShellEnvironment.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace pennafor {

class APIClient;
class HeightReveal;
class TokenLabel;

/// The "Did you know?" card at the foot of the sidebar: the store's card on
/// show, opening on a click to its explanation and call to action. Draws
/// nothing while no card is on show.
class HintCardView : public QWidget {
    Q_OBJECT
public:
    /// `api` defaults to the app's client.
    explicit HintCardView(const ShellEnvironment& env, QWidget* parent = nullptr, APIClient* api = nullptr);

    HintsStore& store() const { return *m_store; }
    /// The load task's key: the showHints preference, absent before preferences load.
    std::optional<bool> preferenceKey() const;

    QToolButton* dismissButton() const { return m_dismiss; }
    QPushButton* ctaButton() const { return m_cta; }
    bool chevronVisible() const;
    QString headlineText() const;
    /// The card's accent as drawn now: its tint, its symbol and its call to action.
    QColor accentColor() const;
    /// Runs the call to action: settings, navigation, then the store's close.
    void takeCTA();
    /// Whether a card is on show, not yet expanded.
    bool canExpand() const;
    /// Opens the card to its explanation, as a click on it does.
    void expand();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    void rebuild();

    ShellEnvironment m_env;
    HintsStore* m_store = nullptr;
    std::optional<std::optional<bool>> m_lastKey;
    quint64 m_loadGeneration = 0;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_column = nullptr;
    TokenLabel* m_headline = nullptr;
    QWidget* m_chevron = nullptr;
    QWidget* m_details = nullptr;
    HeightReveal* m_detailsReveal = nullptr;
    QToolButton* m_dismiss = nullptr;
    QPushButton* m_cta = nullptr;
    QVariantAnimation* m_expanding = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    qreal m_reveal = 0; ///< 0 collapsed … 1 expanded
};

} // namespace pennafor
