#include "features/Events/SingleEventDetails.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/attachments/AttachmentImages.h"
#include "core/events/EventAttachmentChanges.h"
#include "core/events/EventsStore.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/session/Session.h"
#include "design/keyboard/Announcement.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/AmountButton.h"
#include "design/kit/FocusRing.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/FlowLayout.h"
#include "design/records/EventRowView.h"
#include "design/records/PhotoPicker.h"
#include "design/records/PhotoViewer.h"
#include "design/records/TagView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Events/AttachmentRow.h"
#include "features/Events/EventOverviewPanel.h"
#include "features/Events/InspectorParts.h"
#include "support/Navigator.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include <QCoro/QCoroFuture>

namespace pennafor {

namespace {

/// Room around a tag button's chip for its focus ring, which goes round the
/// chip: inside it, the ring would cross the chip's name.
constexpr int kTagRingRoom = 3;

/// A plain button showing one tag's chip, ringed while it has keyboard focus.
/// Narrower than the chip, as in a card narrower than a long name, the chip
/// narrows with it and its name ends in "…".
class TagButton : public QAbstractButton {
public:
    TagButton(const QString& name, QWidget* parent)
        : QAbstractButton(parent)
        , m_name(name)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(tr("Tag insights"));
        setAccessibleName(name);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return withRingRoom(TagView::chipSize(m_name, std::nullopt)); }
    QSize minimumSizeHint() const override
    {
        return withRingRoom(QSizeF(TagView::leastChipWidth(m_name, std::nullopt), sizeHint().height()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TagView::paintChip(painter, m_name, std::nullopt, QPointF(kTagRingRoom, kTagRingRoom), this,
            qreal(width() - 2 * kTagRingRoom));
        if (FocusRing::shows(this))
            FocusRing::paint(painter, QRectF(rect()), TagView::kChipRadius + kTagRingRoom, this);
    }

private:
    static QSize withRingRoom(const QSizeF& chip)
    {
        return QSize(int(std::ceil(chip.width())), int(std::ceil(chip.height())))
            .grownBy(QMargins(kTagRingRoom, kTagRingRoom, kTagRingRoom, kTagRingRoom));
    }

    QString m_name;
};

} // namespace

SingleEventDetails::SingleEventDetails(Session& session, EventsStore& store, EventAttachmentChanges& attachments,
    Navigator* navigator, std::function<void(const EventDTO&)> onEdit, EventOverviewModel::Fetch historyFetch,
    QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_feed(new SessionFeedAdapter(session, this))
    , m_store(&store)
    , m_attachments(attachments)
    , m_navigator(navigator)
    , m_onEdit(std::move(onEdit))
{
    setObjectName(QStringLiteral("singleEventDetails"));
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_dynamic = new QVBoxLayout;
    m_dynamic->setSpacing(12);
    column->addLayout(m_dynamic);

    // Attachments
    QVBoxLayout* rows = nullptr;
    m_attachmentsSection = InspectorParts::section(tr("Attachments"), &rows, this);
    column->addWidget(m_attachmentsSection);
    m_attachmentRows = new QVBoxLayout;
    m_attachmentRows->setSpacing(6);
    rows->addLayout(m_attachmentRows);
    m_addImage = new QPushButton(Symbols::icon(QStringLiteral("paperclip")), tr("Add Image…"), this);
    m_addImage->setObjectName(QStringLiteral("addImage"));
    // Read by what it does whatever it shows: while a photo uploads the
    // keyboard waits on the details, read as the upload, and a name flipped to
    // "Uploading…" and back would be told again as the keyboard returns to it.
    m_addImage->setAccessibleName(tr("Add Image…"));
    rows->addWidget(m_addImage, 0, Qt::AlignLeft);
    // While a photo uploads the button is disabled, and Qt would hand its
    // keyboard to Edit Event…: the details hold it meanwhile, also when the
    // picker closes after the upload started, and give it back to the button
    // when the upload ends, ready for the next photo, beside the error line of
    // a failure.
    m_uploadHolder = new BusyHolder(this, tr("Uploading the photo…"), m_addImage);
    m_uploadError = new TokenLabel(QString(), Theme::amountNegative(), Typography::systemFont(11), this);
    m_uploadError->setObjectName(QStringLiteral("uploadError"));
    m_uploadError->setWrapped();
    rows->addWidget(m_uploadError);

    // Edit
    QVBoxLayout* editRows = nullptr;
    column->addWidget(InspectorParts::section(QString(), &editRows, this));
    m_edit = new QPushButton(Symbols::icon(QStringLiteral("pencil")), tr("Edit Event…"), this);
    m_edit->setObjectName(QStringLiteral("editEvent"));
    editRows->addWidget(m_edit, 0, Qt::AlignLeft);

    m_overview = new EventOverviewPanel(session, std::move(historyFetch), this);
    column->addWidget(m_overview);

    connect(m_addImage, &QPushButton::clicked, this, &SingleEventDetails::chooseImage);
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (m_onEdit)
            m_onEdit(m_event);
    });
    connect(&m_attachments, &EventAttachmentChanges::changed, this, &SingleEventDetails::refreshAttachments);
    for (auto signal : { &Session::accountsChanged, &Session::tagsChanged, &Session::membersChanged })
        connect(&session, signal, this, &SingleEventDetails::rebuild);
}

void SingleEventDetails::setEvent(const EventDTO& event)
{
    // Told again whenever rows change (a page, another member's event): the
    // same event under the same day label shows as it is, since a rebuild
    // lets go of every widget the details hold.
    QString dayLabel = Format::dayLabel(event.forDate);
    if (m_shown && event == m_event && dayLabel == m_shownDayLabel)
        return;
    m_shown = true;
    m_shownDayLabel = std::move(dayLabel);
    m_event = event;
    rebuild();
    m_overview->setEvent(event);
}

void SingleEventDetails::rebuild()
{
    InspectorParts::clear(m_dynamic);
    const EventDTO& e = m_event;
    const bool transfer = e.transferFromAccountId || e.transferToAccountId;

    // Event section, headed by the event's title row as the events list draws it.
    auto* title = new EventRowView(e, EventRowView::Flavor::title(), m_feed, this);
    title->setObjectName(QStringLiteral("detailsTitle"));
    auto* eventSection = new GroupedSection(title, this);
    m_eventSection = eventSection;
    QVBoxLayout* rows = eventSection->rows();

    AmountButton::Options options;
    options.currency = m_session.currencyCode(e.transactionAccountId);
    options.font = Typography::systemFont(15, QFont::DemiBold);
    options.tone = transfer ? Theme::brandBlue() : (e.amount < 0 ? Theme::amountNegative() : Theme::amountPositive());
    auto* amount = new AmountButton(e.amount, options);
    amount->setObjectName(QStringLiteral("detailsAmount"));
    amount->setToolTip(tr("Open in the currency converter"));
    rows->addWidget(InspectorParts::row(tr("Amount"), amount, m_eventSection));

    // Names and notes as shown: a character of thousands of marks would take
    // seconds to wrap; the event keeps them whole for its editor.
    auto value = [](const QString& text) {
        auto* label
            = new TokenLabel(TextRules::shownCharacters(text), Theme::secondaryLabel(), Typography::systemFont(12));
        label->setWrapped();
        label->setAlignment(Qt::AlignRight);
        return label;
    };
    auto accountName = [this](const std::optional<QString>& id) {
        const auto account = m_session.account(id);
        return account ? account->name : QStringLiteral("—");
    };
    rows->addWidget(InspectorParts::row(tr("Date"), value(Format::dayLabel(e.forDate)), m_eventSection));
    if (transfer) {
        rows->addWidget(InspectorParts::row(
            tr("From"), value(accountName(e.transferFromAccountId.value_or(e.transactionAccountId))), m_eventSection));
        rows->addWidget(InspectorParts::row(
            tr("To"), value(accountName(e.transferToAccountId.value_or(e.transactionAccountId))), m_eventSection));
    } else {
        rows->addWidget(InspectorParts::row(tr("Account"), value(accountName(e.transactionAccountId)), m_eventSection));
    }
    rows->addWidget(InspectorParts::row(tr("By"), value(m_session.memberName(e.userId)), m_eventSection));
    if (e.isHidden) {
        auto* hidden = new QWidget(m_eventSection);
        auto* line = new QHBoxLayout(hidden);
        line->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(hidden);
        icon->setPixmap(Symbols::icon(QStringLiteral("eye.slash"), Theme::secondaryLabel()).pixmap(12, 12));
        line->addWidget(icon);
        auto* text = InspectorParts::note(tr("Hidden from shared totals"), Theme::secondaryLabel(), 11, hidden);
        text->setObjectName(QStringLiteral("hiddenNote"));
        line->addWidget(text, 1);
        rows->addWidget(hidden);
    }
    m_dynamic->addWidget(m_eventSection);

    if (!e.tags.isEmpty()) {
        QVBoxLayout* tagRows = nullptr;
        QWidget* tags = InspectorParts::section(tr("Tags"), &tagRows, this);
        tags->setObjectName(QStringLiteral("tagsSection"));
        auto* holder = new QWidget(tags);
        // The chips stand 6 apart, and where the card's other rows would stand:
        // each button's room for its ring makes up the gap and lies in the card's padding.
        tagRows->setContentsMargins(
            tagRows->contentsMargins() - QMargins(kTagRingRoom, kTagRingRoom, kTagRingRoom, kTagRingRoom));
        auto* flow = new FlowLayout(6 - 2 * kTagRingRoom, holder);
        flow->setItemsNarrowToFit(true);
        for (const QString& id : e.tags) {
            const auto tag = m_session.tag(id);
            if (!tag)
                continue;
            auto* button = new TagButton(tag->name, holder);
            button->setObjectName(QStringLiteral("tagButton"));
            connect(button, &QAbstractButton::clicked, this, [this, id] {
                if (m_navigator)
                    m_navigator->openTagInsights(id);
            });
            flow->addWidget(button);
        }
        tagRows->addWidget(holder);
        m_dynamic->addWidget(tags);
    }

    if (!e.notes.isEmpty()) {
        QVBoxLayout* noteRows = nullptr;
        QWidget* notes = InspectorParts::section(tr("Notes"), &noteRows, this);
        notes->setObjectName(QStringLiteral("notesSection"));
        auto* text = InspectorParts::note(TextRules::shownCharacters(e.notes), Theme::secondaryLabel(), 12, notes);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        noteRows->addWidget(text);
        m_dynamic->addWidget(notes);
    }

    const bool may = m_session.canModify(e.userId);
    m_edit->setEnabled(may);
    m_edit->setToolTip(may ? QString() : typedText(m_session.roleExplanation(e.userId)));
    refreshAttachments();
}

void SingleEventDetails::refreshAttachments()
{
    showAttachmentRows();
    const bool uploading = m_attachments.uploading(m_event.id);
    {
        // Its words on screen change, its name does not: Qt would tell of a
        // new name all the same, and a reader would hear "Add Image…" once
        // more as the keyboard comes back to it.
        const Announcement::Hush sameName;
        m_addImage->setText(uploading ? tr("Uploading…") : tr("Add Image…"));
    }
    m_uploadHolder->enable(m_addImage, !uploading, uploading);
    const auto error = m_attachments.error(m_event.id);
    m_uploadError->setText(error.value_or(QString()));
    m_uploadError->setVisible(error.has_value());
}

void SingleEventDetails::showAttachmentRows()
{
    // The same photos keep their rows, and the keyboard on one of them.
    const QList<AttachmentDTO> attachments = m_event.attachments.value_or(QList<AttachmentDTO> {});
    if (attachments == m_shownAttachments)
        return;
    m_shownAttachments = attachments;
    // The keyboard on a photo removed goes to the next one, else to "Add
    // Image…": straight there, before the old rows go.
    FocusKeeper keepFocus(m_attachmentsSection);
    QList<QWidget*> old;
    while (QLayoutItem* item = m_attachmentRows->takeAt(0)) {
        if (QWidget* row = item->widget())
            old << row;
        delete item;
    }
    for (const AttachmentDTO& a : attachments) {
        const EventDTO event = m_event;
        auto* row = new AttachmentRow(
            a, [this, a] { preview(a); }, [this, event, a] { m_attachments.remove(event, a); }, this);
        row->setPlace(int(m_attachmentRows->count()) + 1, int(attachments.size()));
        m_attachmentRows->addWidget(row);
        row->show();
    }
    m_attachmentsSection->layout()->activate();
    for (QWidget* row : std::as_const(old)) {
        keepFocus.handOver(row);
        row->hide();
        row->deleteLater();
    }
}

QStringList SingleEventDetails::rowTexts() const
{
    QStringList texts;
    if (!m_eventSection)
        return texts;
    const auto labels = m_eventSection->findChildren<QLabel*>();
    // Rows are a name label followed by its value (a label or the amount).
    for (QLabel* label : labels) {
        QWidget* line = label->parentWidget();
        if (!line || !qobject_cast<QHBoxLayout*>(line->layout()) || line->layout()->count() < 3)
            continue;
        if (line->layout()->itemAt(0)->widget() != label)
            continue;
        QWidget* valueWidget = line->layout()->itemAt(2)->widget();
        QString value;
        if (auto* b = qobject_cast<QAbstractButton*>(valueWidget))
            value = b->text();
        else if (auto* l = qobject_cast<QLabel*>(valueWidget))
            value = l->text();
        texts << label->text() + QStringLiteral(": ") + value;
    }
    return texts;
}

void SingleEventDetails::chooseImage()
{
    // The inspector sends each photo at once and asks for no acknowledgement.
    QPointer<SingleEventDetails> self(this);
    const EventDTO event = m_event;
    PhotoPicker::pick(this, [self, event](std::optional<QString> path) {
        if (self && path)
            self->m_attachments.upload(event, *path);
    });
}

void SingleEventDetails::addImage(const QString& filePath)
{
    m_attachments.upload(m_event, filePath);
}

void SingleEventDetails::preview(const AttachmentDTO& attachment)
{
    // The photo asked for last is the one shown, whichever download ends last.
    const int run = ++m_previewRun;
    QPointer<SingleEventDetails> self(this);
    [](QPointer<SingleEventDetails> self, AttachmentDTO attachment, int run) -> QCoro::Task<> {
        auto copying = AttachmentImages::shared().temporaryFile(attachment);
        const std::optional<QString> file = co_await copying;
        if (!self || !file || run != self->m_previewRun)
            co_return;
        // Another member's photo: decoded on a worker, as large as the viewer's
        // Actual Size shows it (the app's own uploads are 2000 pixels at most).
        constexpr int kLongestEdge = 4096;
        QFuture<QImage> decoding
            = QtConcurrent::run(&AttachmentImages::preview, *file, QSize(kLongestEdge, kLongestEdge));
        const QImage image = co_await decoding;
        if (!self || image.isNull() || run != self->m_previewRun)
            co_return;
        PhotoViewer::showInWindow(self, image, tr("Photo"));
    }(self, attachment, run);
}

void SingleEventDetails::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void SingleEventDetails::dropEvent(QDropEvent* event)
{
    // Local files only; the first one is uploaded.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            addImage(url.toLocalFile());
            return;
        }
    }
    event->ignore();
}

} // namespace pennafor
