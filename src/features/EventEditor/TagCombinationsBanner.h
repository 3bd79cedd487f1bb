#pragma once

#include <QStringList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace pennafor {

class BusySpinner;
class EventEditorModel;
class Session;
class TokenLabel;

/// "Last used:" with the tags a remembered subject had, "Use These", and, for
/// users who turned combinations on, the "Flavours" list of the tag sets the
/// group used with that subject. Renders the editor's model; hidden while the
/// model offers no banner.
class TagCombinationsBanner : public QWidget {
    Q_OBJECT
public:
    TagCombinationsBanner(EventEditorModel& model, Session& session, QWidget* parent = nullptr);

    /// Renders the model again (after any change).
    void sync();
    QPushButton* useButton() const { return m_use; }
    QPushButton* flavoursButton() const { return m_flavours; }
    /// The combination rows shown now.
    QList<QPushButton*> flavourRows() const { return m_rows; }
    /// "Loading combinations…" or "No tag combinations recorded for this subject yet." while shown.
    TokenLabel* statusLabel() const { return m_status; }
    /// The spinner beside "Loading combinations…".
    BusySpinner* loadingSpinner() const { return m_spinner; }
    /// The names of the remembered tags shown as chips.
    QStringList shownTagNames() const { return m_shownNames; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildList();

    EventEditorModel& m_model;
    Session& m_session;
    QWidget* m_chips;
    QPushButton* m_use;
    QPushButton* m_flavours;
    QWidget* m_chevron = nullptr;
    TokenLabel* m_status;
    BusySpinner* m_spinner;
    QWidget* m_list;
    QVBoxLayout* m_listColumn;
    QList<QPushButton*> m_rows;
    QStringList m_shownNames;
    QStringList m_shownFlavours;
};

/// Up to `limit` tags as chips, then "+N" for the rest.
QWidget* tagChipRow(const QStringList& names, int limit, QWidget* parent);

} // namespace pennafor
