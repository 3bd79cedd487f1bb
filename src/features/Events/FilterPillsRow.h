#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace pennafor {

class EventsStore;
class FeedSession;
class ThemeColor;

/// One active filter: its symbol (a tag's own icon when it has one) and name on a
/// capsule tinted with its colour; only its "xmark" removes it. Keyboard focus
/// rings the capsule, and Space removes the filter as the "xmark" does.
class FilterPill : public QAbstractButton {
    Q_OBJECT
public:
    FilterPill(const QString& label, const QString& symbol, const ThemeColor* tint,
        std::optional<QString> tagIcon = std::nullopt, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    /// Where the "xmark" is drawn: the one part that removes the filter.
    QRect removeRect() const;
    std::optional<QString> tagIcon() const { return m_tagIcon; }
    /// The name as drawn; `text()` holds it with "&" doubled, as on any button.
    const QString& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_label;
    QString m_symbol;
    const ThemeColor* m_tint;
    std::optional<QString> m_tagIcon;
};

/// The active filters as pills (accounts, then tags, then members) and a
/// "Clear filters" link, above the events table.
class FilterPillsRow : public QWidget {
    Q_OBJECT
public:
    FilterPillsRow(EventsStore& store, FeedSession* session, QWidget* parent = nullptr);
    void rebuild();
    QScrollArea* scroller() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventsStore& m_store;
    QPointer<FeedSession> m_session;
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_row = nullptr;
};

} // namespace pennafor
