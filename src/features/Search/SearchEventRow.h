#pragma once

#include "core/events/EventRowModel.h"
#include "features/Events/EventRowPainter.h"

#include <QWidget>

#include <optional>

namespace pennafor {

class FeedSession;

/// An event as a search result: icon, subject and notes, the amount at the
/// right, and under them the day, the account and the tags. Drawn with the
/// feed's row painter so both read alike.
class SearchEventRow : public QWidget {
    Q_OBJECT
public:
    SearchEventRow(const EventDTO& event, const FeedSession* session, QWidget* parent = nullptr);

    const EventDTO& event() const { return m_event; }
    /// The texts drawn, in order.
    QStringList texts() const;
    /// The amount's converter seed when `point` is on an amount.
    std::optional<ConverterHandoff::Seed> converterSeedAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        EventRowPainter::Cell subject;
        EventRowPainter::Cell amount;
        EventRowPainter::Cell tags;
        QRectF detailRect;
    };
    Layout layout() const;
    QString detailText() const;
    qreal subjectHeight() const;

    EventDTO m_event;
    EventRowModel m_model;
    const FeedSession* m_session;
};

} // namespace pennafor
