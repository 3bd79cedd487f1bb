#pragma once

#include "core/info/InfoTarget.h"
#include "support/ShellEnvironment.h"

#include <QDialog>

#include <optional>

class QLabel;

namespace pennafor {

class APIClient;
class BusySpinner;
class InfoEventList;
class InfoFacts;
class ItemInfoStore;

/// The sheet about one account, tag or event subject: a header with its name,
/// its figures over a day, a month or a year, and for an account or a tag a
/// paged, searchable list of its events. Loads when first shown.
class ItemInfoSheet : public QDialog {
    Q_OBJECT
public:
    /// `api` defaults to the app's client.
    ItemInfoSheet(InfoTarget target, const ShellEnvironment& env, APIClient* api = nullptr, QWidget* parent = nullptr);
    ~ItemInfoSheet() override;

    static QSize sheetSize(InfoTarget::Kind kind);
    ItemInfoStore& store() const { return *m_store; }
    InfoFacts* facts() const { return m_facts; }
    /// Absent for an event subject.
    InfoEventList* list() const { return m_list; }
    QString titleText() const;
    /// The tag icon shown in the header's tile, if any.
    std::optional<QString> headerTagIcon() const;
    bool showsProgress() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void syncHeader();

    ShellEnvironment m_env;
    ItemInfoStore* m_store = nullptr;
    InfoFacts* m_facts = nullptr;
    InfoEventList* m_list = nullptr;
    QLabel* m_title = nullptr;
    BusySpinner* m_progress = nullptr;
    bool m_started = false;
};

} // namespace pennafor
