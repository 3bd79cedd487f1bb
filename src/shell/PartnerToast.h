#pragma once

#include "core/realtime/DomainBroadcast.h"

#include <QFrame>
#include <QMargins>
#include <QPixmap>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QPushButton;

namespace pennafor {

class Navigator;
class ShellSession;

/// The banner that announces another member's change in the main window.
class PartnerToast : public QFrame {
    Q_OBJECT
public:
    struct Payload {
        QString actorID;
        QString text;
        /// What clicking the sentence does; captured for the change announced.
        std::function<void()> destination;
    };

    /// The toast a broadcast gives, or none: own changes, a group of one, kinds
    /// that are not announced and event kinds without their event are silent.
    static std::optional<Payload> payloadFor(
        const DomainBroadcast& broadcast, const ShellSession& session, Navigator* navigator);

    explicit PartnerToast(QWidget* parent = nullptr);

    void setPayload(const Payload& payload);
    /// The whole sentence; the toast shows at most two lines of it.
    QString text() const;
    /// The sentence as shown: wrapped to `width`, at most two lines, the second
    /// ending in "…" when the rest does not fit.
    static QString twoLines(const QString& text, const QFont& font, int width);
    /// The room around the capsule that its shadow takes.
    static QMargins shadowMargins();
    /// The capsule's padding around its row.
    static constexpr QMargins kPadding { 12, 8, 12, 8 };
    /// The width the sentence wraps at.
    static constexpr int kSentenceWidth = 320;
    QLabel* sentenceLabel() const { return m_sentenceLabel; }
    QPushButton* sentenceButton() const { return m_sentence; }
    QPushButton* closeButton() const { return m_close; }

    /// Draws the capsule and its shadow within `bounds`.
    static void paintSurface(QPainter& painter, const QRectF& bounds, const QColor& fill, const QColor& line);
    /// How many times the capsule and its shadow have been drawn afresh.
    int surfaceDrawings() const { return m_surfaceDrawings; }

Q_SIGNALS:
    void openRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The capsule and its shadow for the toast's size, from `ends`.
    QPixmap surface(const QColor& fill, const QColor& line);

    /// What the kept drawing of the capsule and its shadow was made for.
    struct SurfaceKey {
        QSize size;
        qreal ratio = 0;
        QRgb fill = 0;
        QRgb line = 0;
        bool operator==(const SurfaceKey&) const = default;
    };
    QPixmap m_surface;
    SurfaceKey m_surfaceKey;
    /// The capsule at its narrowest for the height and colours: the two ends
    /// and one column of the straight middle, which every wider one repeats.
    QPixmap m_ends;
    SurfaceKey m_endsKey;
    int m_surfaceDrawings = 0;
    QWidget* m_icon = nullptr;
    QPushButton* m_sentence = nullptr;
    QLabel* m_sentenceLabel = nullptr;
    QString m_text;
    QPushButton* m_close = nullptr;
};

} // namespace pennafor
