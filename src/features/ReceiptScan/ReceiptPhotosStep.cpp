#include "features/ReceiptScan/ReceiptPhotosStep.h"

#include "core/TextRules.h"
#include "design/BusySpinner.h"
#include "design/GroupedSection.h"
#include "design/PlainButton.h"
#include "design/StatusBadge.h"
#include "design/SymbolView.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "features/ReceiptScan/ReceiptScanner.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pennafor {

namespace {

constexpr int kThumb = 44;

/// A 44-point square of a chosen photo; its remove control shows while the
/// pointer is over it.
class PhotoThumb : public QWidget {
public:
    PhotoThumb(const QImage& image, QWidget* parent)
        : QWidget(parent)
        , m_image(image.isNull()
                  ? QImage()
                  : image.scaled(kThumb * 2, kThumb * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation))
    {
        setFixedSize(kThumb, kThumb);
        setAttribute(Qt::WA_Hover);
        m_remove = new QPushButton(this);
        m_remove->setObjectName(QStringLiteral("remove"));
        m_remove->setFlat(true);
        m_remove->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), Theme::secondaryLabel()));
        m_remove->setIconSize(QSize(16, 16));
        m_remove->setFixedSize(18, 18);
        m_remove->setToolTip(ReceiptPhotosStep::tr("Remove"));
        m_remove->setAccessibleName(ReceiptPhotosStep::tr("Remove"));
        m_remove->setAutoDefault(false);
        m_remove->move(kThumb - 19, 1);
        m_remove->hide();
    }

    QPushButton* remove() const { return m_remove; }

protected:
    void enterEvent(QEnterEvent*) override { m_remove->show(); }
    void leaveEvent(QEvent*) override { m_remove->hide(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(clip, Theme::subtleFill().resolve(this));
        if (!m_image.isNull()) {
            p.setClipPath(clip);
            const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
            p.drawImage(
                QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), m_image);
            p.setClipping(false);
        }
        p.setPen(QPen(Theme::separator().resolve(this), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
    }

private:
    QImage m_image;
    QPushButton* m_remove;
};

/// The add control: a "plus" on a faint rounded square.
class AddTile : public QPushButton {
public:
    explicit AddTile(QWidget* parent)
        : QPushButton(parent)
    {
        setFixedSize(kThumb, kThumb);
        setCursor(Qt::PointingHandCursor);
        setAutoDefault(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor fill = Theme::subtleFill().resolve(this);
        if (isDown())
            fill = fill.darker(115);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        Symbols::paint(p, QStringLiteral("plus"), QRectF(rect()).adjusted(14, 14, -14, -14),
            Theme::secondaryLabel().resolve(this));
    }
};

} // namespace

ReceiptPhotosStep::ReceiptPhotosStep(QWidget* parent)
    : QWidget(parent)
{
    namespace parts = ReceiptViewParts;
    setObjectName(QStringLiteral("receipt-photos-step"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches all it holds
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);

    auto* choose = new GroupedSection(tr("Choose the receipt's photos"), page);
    m_row = new QWidget(choose->card());
    m_row->setObjectName(QStringLiteral("receipt-photo-row"));
    m_row->setAcceptDrops(true);
    m_row->installEventFilter(this);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    m_add = new AddTile(m_row);
    m_add->setObjectName(QStringLiteral("receipt-add-photos"));
    m_add->setToolTip(tr("Choose from photos"));
    m_add->setAccessibleName(tr("Choose from photos"));
    connect(m_add, &QPushButton::clicked, this, &ReceiptPhotosStep::addRequested);
    m_rowLayout->addWidget(m_add);
    m_rowLayout->addStretch(1);
    choose->rows()->addWidget(m_row);
    auto* hint = parts::text(
        tr("Up to %1 photos of one receipt. For a long one, pick them from the top down.").arg(kMaxPhotos),
        Theme::tertiaryLabel(), 11, QFont::Normal, true, choose->card());
    hint->setObjectName(QStringLiteral("receipt-photos-hint"));
    choose->rows()->addWidget(hint);
    column->addWidget(choose);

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
    groupLine->addWidget(m_group, 1);
    m_count = parts::text(QString(), Theme::secondaryLabel(), 13, QFont::Normal, false, groupRow);
    m_count->setObjectName(QStringLiteral("receipt-send-group-count"));
    groupLine->addWidget(m_count);
    group->rows()->addWidget(groupRow);
    column->addWidget(group);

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
    m_before = parts::text(QString(), Theme::secondaryLabel(), 12, QFont::Normal, false, language->card());
    m_before->setObjectName(QStringLiteral("receipt-language-before"));
    change->addWidget(m_before);
    auto* link = new PlainButton(QIcon(), tr("Settings"), language->card());
    link->setTint(Theme::accent());
    link->setPadding(QMargins());
    m_settings = link;
    m_settings->setObjectName(QStringLiteral("receipt-language-settings"));
    m_settings->setCursor(Qt::PointingHandCursor);
    m_settings->setFont(Typography::systemFont(12));
    m_settings->setMinimumWidth(m_settings->sizeHint().width() + 2);
    m_settings->setAutoDefault(false);
    connect(m_settings, &QPushButton::clicked, this, &ReceiptPhotosStep::settingsRequested);
    change->addWidget(m_settings);
    m_after = parts::text(QString(), Theme::secondaryLabel(), 12, QFont::Normal, false, language->card());
    m_after->setObjectName(QStringLiteral("receipt-language-after"));
    change->addWidget(m_after);
    change->addStretch(1);
    language->rows()->addLayout(change);
    column->addWidget(language);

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
    column->addWidget(terms);
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    setPhotos({});
}

void ReceiptPhotosStep::setPhotos(const QList<QImage>& photos)
{
    for (QWidget* thumb : std::as_const(m_thumbs))
        delete thumb;
    m_thumbs.clear();
    for (int i = 0; i < photos.size(); ++i) {
        auto* thumb = new PhotoThumb(photos[i], m_row);
        thumb->setObjectName(QStringLiteral("receipt-thumb-%1").arg(i + 1));
        connect(thumb->remove(), &QPushButton::clicked, this, [this, i] { Q_EMIT removeRequested(i); });
        m_rowLayout->insertWidget(i, thumb);
        m_thumbs.append(thumb);
    }
    m_add->setVisible(photos.size() < kMaxPhotos);
    m_count->setText(tr("%n photos", nullptr, int(photos.size())));
}

QAbstractButton* ReceiptPhotosStep::removeButton(int index) const
{
    QWidget* thumb = m_thumbs.value(index);
    return thumb ? static_cast<PhotoThumb*>(thumb)->remove() : nullptr;
}

void ReceiptPhotosStep::setGroupName(const QString& name)
{
    m_group->setText(tr("Group: %1").arg(TextRules::isolated(name)));
}

void ReceiptPhotosStep::setLanguageName(const QString& name)
{
    m_language->setText(tr("Items that don't match a subject or tag you already use will be named in %1.").arg(name));
}

void ReceiptPhotosStep::setLanguageChange(const QString& before, const QString& after)
{
    m_before->setText(before);
    m_after->setText(after);
    m_before->setVisible(!before.isEmpty());
    m_after->setVisible(!after.isEmpty());
}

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
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls() && !droppedFiles(drag->mimeData()->urls()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = droppedFiles(drop->mimeData()->urls());
            drop->acceptProposedAction();
            if (!paths.isEmpty())
                Q_EMIT filesDropped(paths);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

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
    wait->setFixedWidth(360);
    // Centred by alignment, the label would get one line's height: give it its wrapped height.
    wait->setMinimumHeight(wait->heightForWidth(360));
    column->addWidget(wait, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace pennafor
