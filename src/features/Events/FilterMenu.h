#pragma once

#include "design/kit/Popover.h"
#include "design/kit/ToolbarButton.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>

namespace pennafor {

/// A toolbar button opening a popup of checkboxes under it; every check or
/// uncheck writes the whole new set at once. Tag options show as tag chips.
class FilterMenu : public ToolbarButton {
    Q_OBJECT
public:
    struct Option {
        QString id;
        QString name;
    };
    using Read = std::function<QSet<QString>()>;
    using Write = std::function<void(const QSet<QString>&)>;
    /// What the options are: tags draw as tag chips, the others as names.
    enum class Kind { Names, Tags };

    FilterMenu(
        const QString& title, const QString& systemImage, Read read, Write write, Kind kind, QWidget* parent = nullptr);

    void setOptions(QList<Option> options);
    const QList<Option>& options() const { return m_options; }
    /// Redraws the label from the selection: "Accounts (2)" with the filled symbol.
    void refresh();
    void openPopup();
    Popover* popup() const { return m_popup; }

private:
    QString m_title;
    QString m_symbol;
    QString m_shownSymbol;
    Read m_read;
    Write m_write;
    Kind m_kind;
    QList<Option> m_options;
    QPointer<Popover> m_popup;
};

} // namespace pennafor
