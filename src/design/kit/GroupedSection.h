#pragma once

#include "design/kit/SectionCard.h"

#include <QString>
#include <QWidget>

class QFormLayout;
class QVBoxLayout;

namespace pennafor {

class TokenLabel;

/// One section of a grouped form: an optional header (a text or a widget of
/// the caller's) above a rounded card holding the rows, and an optional footer
/// below the card in small tertiary text. The card is the section's direct
/// child; an empty header or footer takes no room.
class GroupedSection : public QWidget {
    Q_OBJECT
public:
    explicit GroupedSection(const QString& header = QString(), QWidget* parent = nullptr);
    /// A section headed by `header`, which becomes the section's child.
    explicit GroupedSection(QWidget* header, QWidget* parent = nullptr);

    /// The card's rows, top to bottom.
    QVBoxLayout* rows() const { return m_rows; }
    /// Rows of a title and its field (the title being the field's label),
    /// placed on the card after the rows added so far; made on first use.
    QFormLayout* form();
    SectionCard* card() const { return m_card; }
    /// The header's text; null where the header is a widget.
    TokenLabel* header() const { return m_header; }
    /// What stands above the card: the header's text or the caller's widget.
    QWidget* headerWidget() const { return m_headerWidget; }
    void setHeader(const QString& header);
    TokenLabel* footer() const { return m_footer; }
    void setFooter(const QString& footer);
    /// The width the titles of the labelled rows ask for; 0 without any.
    int labelWidthHint() const;
    /// Gives the titles of the labelled rows at least `width`, so that the
    /// fields of several sections line up.
    void setLabelWidth(int width);
    /// Shows the section only while `row` (one of its rows: a failure line, a
    /// summary that may be empty) is shown, from now on.
    void showOnlyWith(QWidget* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* header);

    TokenLabel* m_header = nullptr;
    QWidget* m_headerWidget = nullptr;
    SectionCard* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QFormLayout* m_form = nullptr;
    TokenLabel* m_footer = nullptr;
    QWidget* m_leadRow = nullptr;
};

} // namespace pennafor
