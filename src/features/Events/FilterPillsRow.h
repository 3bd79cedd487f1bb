#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace pennafor {

class EventsStore;
class FeedSession;
class ThemeColor;

/// One active filter: its name on a capsule tinted with its colour; clicking it removes it.
class FilterPill : public QAbstractButton {
    Q_OBJECT
public:
    FilterPill(const QString& label, const QString& symbol, const ThemeColor* tint, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    const ThemeColor* m_tint;
};

/// The active filters as pills (accounts, then tags, then members) and a
/// "Clear filters" link, above the events table.
class FilterPillsRow : public QWidget {
    Q_OBJECT
public:
    FilterPillsRow(EventsStore& store, FeedSession* session, QWidget* parent = nullptr);
    void rebuild();

private:
    EventsStore& m_store;
    QPointer<FeedSession> m_session;
    QHBoxLayout* m_row = nullptr;
};

} // namespace pennafor
