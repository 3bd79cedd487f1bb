#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace pennafor {

class GroupedSection;
class InlineFailure;

/// A form in the grouped style: a column of sections (each an optional header,
/// a rounded card of rows and an optional footer), kept at the top of its room.
/// Its side margins keep the cards clear of a sheet's edges; a form that may
/// be taller than its room goes in the scroll area `scrolling()` makes.
class GroupedForm : public QWidget {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);

    /// A new section at the end of the form.
    GroupedSection* addSection(const QString& header = QString(), const QString& footer = QString());
    /// A section at the end of the form holding only the form's failure line,
    /// shown only while the line has a text; where the form scrolls, a failure
    /// that shows scrolls into view.
    InlineFailure* addFailureSection();
    /// Places `widget` next in the column: a section made elsewhere, or
    /// something that stands between sections (a spinner, say).
    void add(QWidget* widget, Qt::Alignment alignment = {});
    /// The column of sections; a trailing stretch keeps them at the top.
    QVBoxLayout* column() const { return m_column; }
    /// A frameless area of `parent` that holds this form and scrolls it
    /// vertically while it is taller than the area, its rows never under the bar.
    QScrollArea* scrolling(QWidget* parent);

protected:
    /// Lines the fields of the labelled rows up across the sections.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_column;
    QPointer<GroupedSection> m_failureSection;
    /// A failure shown since the form last took its height: kept in view once it has.
    bool m_revealFailure = false;
};

} // namespace pennafor
