#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QAbstractButton;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace pennafor {

class APIClient;
class ConverterModel;
class InlineFailure;
class Navigator;
class PickerList;
class Session;
struct ShellEnvironment;

/// The converter window's content: one row per currency with an editable
/// amount, the source badge and remove buttons, "Add currency" with its
/// searchable picker, and the age of the rates; a loading or failure view
/// until the rates arrive. Loads on every show; follows new seeds.
class ConverterView : public QWidget {
    Q_OBJECT
public:
    ConverterView(Session* session, Navigator* navigator, APIClient& api, QWidget* parent = nullptr);
    /// The app's converter: its session, navigator and shared API client.
    explicit ConverterView(const ShellEnvironment& env, QWidget* parent = nullptr);

    ConverterModel* model() const { return m_model; }
    /// The amount field of a row, for tests.
    QLineEdit* field(const QString& code) const;
    QWidget* picker() const { return m_picker; }
    /// The add picker's rows, in order; empty while it is closed.
    QList<QAbstractButton*> pickerRows() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void rebuildRows();
    QWidget* makeRow(const QString& code);
    void openPicker();
    void syncPicker();
    void focusFirstAmount();

    ConverterModel* m_model;
    QStackedWidget* m_stack;
    InlineFailure* m_failure;
    QVBoxLayout* m_rows;
    QWidget* m_rowsHost;
    QPushButton* m_addButton;
    QLabel* m_fetched;
    QPointer<QWidget> m_picker;
    PickerList* m_pickerList = nullptr;
    QStringList m_shownCodes;
    QString m_shownSource;
    bool m_focusFirstAmount = false; ///< opened, and the first amount has yet to take the keyboard
};

} // namespace pennafor
