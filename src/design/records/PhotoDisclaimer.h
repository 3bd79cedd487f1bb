#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace pennafor {

/// The one-time acknowledgement that a photo is seen by the whole group,
/// asked before the first photo is ever added on this machine. The answer is
/// kept in the settings for every event and every later launch.
class PhotoDisclaimer {
public:
    static constexpr const char* ackKey = "pennafor2.attachmentDisclaimerAck";

    /// Asks the user; `answer` gets whether "I understand" was chosen.
    using Ask = std::function<void(QWidget* parent, std::function<void(bool understood)> answer)>;

    static bool isAcknowledged();
    static void setAcknowledged(bool acknowledged);

    /// Runs `proceed` at once when acknowledged. Otherwise asks: "I understand"
    /// stores the acknowledgement and runs `proceed`; "Cancel" stores and runs
    /// nothing, so the next request asks again.
    static void request(QWidget* parent, std::function<void()> proceed);

    /// Replaces the message box for this process (tests and end-to-end runs
    /// script the answer); an empty one restores the box.
    static void setAsk(Ask ask);

    /// The window-modal message box, opened without a nested event loop; it
    /// deletes itself when answered.
    static QMessageBox* present(QWidget* parent, std::function<void(bool understood)> answer);

    static QString title();
    static QString message();
};

} // namespace pennafor
