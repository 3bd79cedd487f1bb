#pragma once

#include "core/realtime/DomainBroadcast.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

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
    QString text() const;
    QPushButton* sentenceButton() const { return m_sentence; }
    QToolButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void openRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_icon = nullptr;
    QPushButton* m_sentence = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace pennafor
