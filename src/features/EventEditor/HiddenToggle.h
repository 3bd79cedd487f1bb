#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace pennafor {

/// "Hide from shared totals" with an information button whose popup
/// explains what hiding means for this host.
class HiddenToggle : public QWidget {
    Q_OBJECT
public:
    HiddenToggle(QString info, std::optional<QString> help, QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    QCheckBox* toggle() const { return m_toggle; }
    QToolButton* infoButton() const { return m_infoButton; }
    /// The explanation popup while it shows.
    QWidget* infoPopup() const { return m_popup.data(); }

Q_SIGNALS:
    void toggled(bool on);

private:
    void flipInfo();

    QString m_info;
    QCheckBox* m_toggle;
    QToolButton* m_infoButton;
    QPointer<QWidget> m_popup;
};

} // namespace pennafor
