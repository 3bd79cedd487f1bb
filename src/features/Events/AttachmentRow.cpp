#include "features/Events/AttachmentRow.h"

#include "core/attachments/AttachmentImages.h"
#include "design/BusySpinner.h"
#include "design/Symbols.h"
#include "design/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

namespace pennafor {

namespace {

/// The 64 × 48 thumbnail: the photo filling a rounded frame, or a grey
/// placeholder with a spinner in its centre while it loads, and for good when
/// it cannot be loaded.
class Thumb : public QAbstractButton {
public:
    const QImage* image = nullptr;
    explicit Thumb(QWidget* parent)
        : QAbstractButton(parent)
        , m_spinner(new BusySpinner(BusySpinner::Size::Small, this))
    {
        setFixedSize(64, 48);
        setCursor(Qt::PointingHandCursor);
        m_spinner->setObjectName(QStringLiteral("attachmentSpinner"));
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }

    /// Shows the photo in place of the placeholder.
    void showImage()
    {
        m_spinner->setVisible(!image || image->isNull());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        p.setClipPath(clip);
        if (image && !image->isNull()) {
            const QSize scaled = image->size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            p.drawImage(target, *image);
        } else {
            p.fillPath(clip, Theme::subtleFill().resolve(this));
        }
    }

private:
    BusySpinner* m_spinner;
};

} // namespace

AttachmentRow::AttachmentRow(
    const AttachmentDTO& attachment, std::function<void()> onPreview, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
    , m_attachment(attachment)
{
    setObjectName(QStringLiteral("attachmentRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* thumb = new Thumb(this);
    thumb->image = &m_image;
    thumb->setObjectName(QStringLiteral("attachmentThumb"));
    thumb->setToolTip(tr("Quick Look"));
    thumb->setAccessibleName(thumb->toolTip());
    m_thumb = thumb;
    row->addWidget(thumb);
    row->addStretch(1);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("removeAttachment"));
    m_remove->setAutoRaise(true);
    m_remove->setIcon(Symbols::icon(QStringLiteral("trash"), Theme::amountNegative()));
    m_remove->setToolTip(tr("Remove attachment"));
    m_remove->setVisible(false);
    row->addWidget(m_remove);
    connect(thumb, &QAbstractButton::clicked, this, [onPreview] {
        if (onPreview)
            onPreview();
    });
    connect(m_remove, &QToolButton::clicked, this, [onDelete] {
        if (onDelete)
            onDelete();
    });

    QPointer<AttachmentRow> self(this);
    [](QPointer<AttachmentRow> self, AttachmentDTO attachment) -> QCoro::Task<> {
        auto loading = AttachmentImages::shared().image(attachment);
        const QImage image = co_await loading;
        if (!self || image.isNull())
            co_return;
        self->m_image = image;
        static_cast<Thumb*>(self->m_thumb)->showImage();
    }(self, attachment);
}

void AttachmentRow::enterEvent(QEnterEvent* event)
{
    m_remove->setVisible(true);
    QWidget::enterEvent(event);
}

void AttachmentRow::leaveEvent(QEvent* event)
{
    m_remove->setVisible(false);
    QWidget::leaveEvent(event);
}

} // namespace pennafor
