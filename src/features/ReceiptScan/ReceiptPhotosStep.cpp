/*
 * Holds two pages of the receipt scan: one for choosing the photos and reading what will be sent,
 * and one shown while the receipt is being read. The choosing page changes no list of photos
 * itself. Adding, removing, dropping files and opening the settings go out as signals, and the
 * owner answers a changed list with setPhotos(), which rebuilds the thumbnails. Between calls the
 * page remembers the photos' cache keys, to tell whether the list has changed. The group and
 * language texts start empty and are filled by their setters.
 */
#include "features/ReceiptScan/ReceiptPhotosStep.h"

#include "core/TextRules.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/LinkButton.h"
#include "design/kit/StatusBadge.h"
#include "design/kit/TokenLabel.h"
#include "design/records/AddPhotoButton.h"
#include "design/records/StagedThumb.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "features/ReceiptScan/ReceiptScanner.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace pennafor {

ReceiptPhotosStep::ReceiptPhotosStep(QWidget* parent)
    : QWidget(parent)
{
    namespace parts = ReceiptViewParts;
    setObjectName(QStringLiteral("receipt-photos-step"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new GroupedForm(this);

    auto* choose = new GroupedSection(tr("Choose the receipt's photos"), page);
    m_row = new QWidget(choose->card());
    m_row->setObjectName(QStringLiteral("receipt-photo-row"));
    m_row->setAcceptDrops(true);
    // The row is a plain QWidget, so its drag and drop events are handled in this class's
    // eventFilter() rather than in a subclass.
    m_row->installEventFilter(this);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    m_add = new AddPhotoButton(m_row);
    m_add->setObjectName(QStringLiteral("receipt-add-photos"));
    m_add->setToolTip(tr("Choose from photos"));
    m_add->setAccessibleName(tr("Choose from photos"));
    // In a dialog, an auto-default button can be pressed by Enter from another field; this keeps
    // Enter from opening the photo chooser.
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &ReceiptPhotosStep::addRequested);
    m_rowLayout->addWidget(m_add, 0, Qt::AlignBottom); // level with the photos' squares, under their buttons' overhang
    // The row always ends with the add button and this stretch. setPhotos() inserts the thumbnails
    // in front of them, from index 0.
    m_rowLayout->addStretch(1);
    choose->rows()->addWidget(m_row);
    // The limit named here is the same constant that hides the add button in setPhotos(), so the
    // text and the behaviour change together.
    auto* hint = parts::text(
        tr("Up to %1 photos of one receipt. For a long one, pick them from the top down.").arg(kMaxPhotos),
        Theme::tertiaryLabel(), 11, QFont::Normal, true, choose->card());
    hint->setObjectName(QStringLiteral("receipt-photos-hint"));
    choose->rows()->addWidget(hint);
    page->add(choose);

    auto* group = new GroupedSection(QString(), page);
    auto* groupRow = new QWidget(group->card());
    groupRow->setObjectName(QStringLiteral("receipt-send-group"));
    auto* groupLine = new QHBoxLayout(groupRow);
    groupLine->setContentsMargins(0, 0, 0, 0);
    groupLine->setSpacing(6);
    groupLine->addWidget(new SymbolView(QStringLiteral("person.2"), Theme::label(), 14, groupRow));
    m_group = parts::text(QString(), Theme::label(), 13, QFont::Normal, false, groupRow);
    m_group->setObjectName(QStringLiteral("receipt-send-group-name"));
    m_group->setElided(true);
    // The name takes the spare width and is cut short when the row is narrow, which leaves room
    // for the count.
    groupLine->addWidget(m_group, 1);
    m_count = parts::text(QString(), Theme::secondaryLabel(), 13, QFont::Normal, false, groupRow);
    m_count->setObjectName(QStringLiteral("receipt-send-group-count"));
    groupLine->addWidget(m_count);
    group->rows()->addWidget(groupRow);
    page->add(group);

    auto* language = new GroupedSection(QString(), page);
    language->rows()->setSpacing(4);
    auto* languageRow = new QWidget(language->card());
    languageRow->setObjectName(QStringLiteral("receipt-send-language"));
    auto* languageLine = new QHBoxLayout(languageRow);
    languageLine->setContentsMargins(0, 0, 0, 0);
    languageLine->setSpacing(6);
    languageLine->addWidget(new SymbolView(QStringLiteral("globe"), Theme::label(), 13, languageRow), 0, Qt::AlignTop);
    m_language = parts::text(QString(), Theme::label(), 12, QFont::Normal, true, languageRow);
    m_language->setObjectName(QStringLiteral("receipt-send-language-text"));
    languageLine->addWidget(m_language, 1);
    language->rows()->addWidget(languageRow);
    auto* change = new QHBoxLayout;
    change->setSpacing(4);
    // One sentence is laid out as three widgets: the text before the link, the link and the text
    // after it. setLanguageChange() fills the outer two, so a translation can put the link at the
    // start, in the middle or at the end.
    m_before = parts::text(QString(), Theme::secondaryLabel(), 12, QFont::Normal, false, language->card());
    m_before->setObjectName(QStringLiteral("receipt-language-before"));
    change->addWidget(m_before);
    auto* settings = new LinkButton(tr("Settings"), 12, language->card());
    settings->setInSentence();
    m_settings = settings;
    m_settings->setObjectName(QStringLiteral("receipt-language-settings"));
    connect(m_settings, &QPushButton::clicked, this, &ReceiptPhotosStep::settingsRequested);
    change->addWidget(m_settings);
    m_after = parts::text(QString(), Theme::secondaryLabel(), 12, QFont::Normal, false, language->card());
    m_after->setObjectName(QStringLiteral("receipt-language-after"));
    change->addWidget(m_after);
    change->addStretch(1);
    language->rows()->addLayout(change);
    page->add(language);

    auto* terms = new GroupedSection(QString(), page);
    auto* termsBox = new QWidget(terms->card());
    termsBox->setObjectName(QStringLiteral("receipt-send-terms"));
    auto* termsColumn = new QVBoxLayout(termsBox);
    termsColumn->setContentsMargins(0, 0, 0, 0);
    termsColumn->setSpacing(6);
    termsColumn->addWidget(new StatusBadge(tr("Experimental"), termsBox), 0, Qt::AlignLeft);
    termsColumn->addWidget(parts::text(tr("The photo and the names of your tags, subjects and accounts in this group "
                                          "are sent securely to a third-party AI processor and are not kept after "
                                          "processing."),
        Theme::tertiaryLabel(), 11, QFont::Normal, true, termsBox));
    terms->rows()->addWidget(termsBox);
    page->add(terms);
    outer->addWidget(page->scrolling(this));
    setPhotos({});
}

// Rebuilds all the thumbnails when the list differs in content or order, since the name and remove
// action of a thumbnail depend on its place.
void ReceiptPhotosStep::setPhotos(const QList<QImage>& photos)
{
    // The same photos keep their squares, and the keyboard on one of them.
    QList<qint64> keys;
    // Copies of a QImage that share their data have the same cache key, so unchanged photos are
    // recognised without comparing pixels. The same file loaded again gets a new key and counts as
    // a new photo.
    for (const QImage& photo : photos)
        keys << photo.cacheKey();
    if (keys == m_shownPhotos)
        return;
    m_shownPhotos = keys;
    // The photos are named by their place: one removed from the keyboard hands
    // it to the photo that comes next in its place, else (the last one) to the
    // add control standing there; the add control leaving at the last photo
    // allowed hands it to that photo.
    FocusKeeper keepFocus(m_row);
    // The old thumbnails are set aside but stay alive, as one of them may hold the keyboard focus
    // until its successor is in place.
    const QList<StagedThumb*> old = std::exchange(m_thumbs, {});
    // removeWidget() takes a thumbnail out of the layout without deleting it. That leaves the add
    // button and the stretch, so insertWidget(i) below puts photo i at place i.
    for (StagedThumb* thumb : old)
        m_rowLayout->removeWidget(thumb);
    // A null photo gets a thumbnail too, so places and list indexes stay equal. Scaling by
    // expanding makes the shorter side twice the square's side: a 3000 by 4000 photo comes out 2
    // sides wide and about 2.67 high, enough to cover the square.
    for (int i = 0; i < photos.size(); ++i) {
        // Drawn small: the square never needs the photo's full size.
        const QImage shown = photos[i].isNull() ? QImage()
                                                : photos[i].scaled(StagedThumb::side * 2, StagedThumb::side * 2,
                                                    Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The index is captured by value and counts from 0, while the object name and the place
        // count from 1: the first photo is "receipt-thumb-1" but asks for the removal of 0. It
        // stays right because a changed list gets new thumbnails.
        auto* thumb = new StagedThumb(
            shown, std::nullopt, [this, i] { Q_EMIT removeRequested(i); }, m_row);
        thumb->setObjectName(QStringLiteral("receipt-thumb-%1").arg(i + 1));
        thumb->setPlace(i + 1, int(photos.size()));
        m_rowLayout->insertWidget(i, thumb);
        // A child added to a parent that is already on screen isn't shown at once. It has to be
        // visible before the focus can be handed to it below.
        thumb->show();
        m_thumbs.append(thumb);
    }
    // The button goes as soon as the limit is reached, and comes back when a photo is removed.
    m_add->setVisible(photos.size() < kMaxPhotos);
    m_count->setText(tr("%n photos", nullptr, int(photos.size())));
    // The new photos placed, the one with the keyboard hands it straight on before it goes.
    m_rowLayout->activate();
    for (StagedThumb* thumb : old) {
        // The focus moves before hide(), because Qt passes the focus of a hidden widget on by its
        // own rules. Deletion is deferred, since this call may come from a click on the
        // thumbnail's own remove button, which is still handling that click.
        keepFocus.handOver(thumb);
        thumb->hide();
        thumb->deleteLater();
    }
}

// An index outside the list gives null, as value() returns a default pointer there.
QAbstractButton* ReceiptPhotosStep::removeButton(int index) const
{
    StagedThumb* thumb = m_thumbs.value(index);
    return thumb ? thumb->removeButton() : nullptr;
}

void ReceiptPhotosStep::setGroupName(const QString& name)
{
    m_group->setText(tr("Group: %1").arg(TextRules::isolated(name)));
}

void ReceiptPhotosStep::setLanguageName(const QString& name)
{
    m_language->setText(tr("Items that don't match a subject or tag you already use will be named in %1.").arg(name));
}

// An empty part is hidden, not just left blank, so the layout adds no spacing for it. With nothing
// after the link, the sentence ends at the link.
void ReceiptPhotosStep::setLanguageChange(const QString& before, const QString& after)
{
    m_before->setText(before);
    m_after->setText(after);
    m_before->setVisible(!before.isEmpty());
    m_after->setVisible(!after.isEmpty());
}

// Keeps the local paths that point to existing files, in the order dropped. A folder, a web
// address and one file give a single path. Whether a file is an image isn't checked here; that is
// left to whoever receives filesDropped.
QStringList ReceiptPhotosStep::droppedFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile())
            paths.append(info.absoluteFilePath());
    }
    return paths;
}

bool ReceiptPhotosStep::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_row) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Drag enter and drag move events both derive from QDropEvent, so one cast serves the
            // two.
            auto* drag = static_cast<QDropEvent*>(event);
            // A drag without a usable file isn't accepted and goes on to the default handling, so
            // the pointer shows that it can't be dropped here.
            if (drag->mimeData()->hasUrls() && !droppedFiles(drag->mimeData()->urls()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // The paths are worked out again, since a file may have gone since the drag entered.
            // The drop is consumed either way, but the signal is sent only when there is something
            // to add.
            const QStringList paths = droppedFiles(drop->mimeData()->urls());
            drop->acceptProposedAction();
            if (!paths.isEmpty())
                Q_EMIT filesDropped(paths);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A still page with no signals and no setters: it takes the first photo for its picture and shows
// that work is going on, not how far it has got. The equal stretches at the top and bottom keep
// the content centred.
ReceiptSendingStep::ReceiptSendingStep(const QImage& firstPhoto, QWidget* parent)
    : QWidget(parent)
{
    namespace parts = ReceiptViewParts;
    setObjectName(QStringLiteral("receipt-sending-step"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(new ReceiptScanner(firstPhoto, QSize(152, 200), this), 0, Qt::AlignHCenter);
    auto* progress = new QWidget(this);
    progress->setObjectName(QStringLiteral("receipt-send-progress"));
    auto* line = new QHBoxLayout(progress);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, progress);
    spinner->setObjectName(QStringLiteral("receipt-send-spinner"));
    line->addWidget(spinner);
    line->addWidget(parts::text(tr("Reading the receipt…"), Theme::label(), 14, QFont::Medium, false, progress));
    column->addWidget(progress, 0, Qt::AlignHCenter);
    auto* wait = parts::text(tr("This may take up to a minute on large receipts. Please make sure you have a stable "
                                "internet connection."),
        Theme::tertiaryLabel(), 11, QFont::Normal, true, this);
    wait->setObjectName(QStringLiteral("receipt-send-wait"));
    wait->setAlignment(Qt::AlignHCenter);
    // This width and the one given to heightForWidth() below must stay equal, or the reserved
    // height won't fit the wrapped text.
    wait->setFixedWidth(360);
    // Centred by alignment, the label would get one line's height: give it its wrapped height.
    wait->setMinimumHeight(wait->heightForWidth(360));
    column->addWidget(wait, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace pennafor
