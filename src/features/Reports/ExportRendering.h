#pragma once

#include "core/session/Session.h"
#include "features/Reports/ExportedFile.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace pennafor {

/// What the report and data export sheets share: asking the service for a
/// file, the busy flag while it renders, the file it sent and the failure.
class ExportRendering : public QObject {
    Q_OBJECT
public:
    bool isRendering() const { return m_isRendering; }
    /// The file is being written where the user chose; no export starts meanwhile.
    bool isSaving() const { return m_isSaving; }
    /// The file rendered is on its way to the save panel, which opens a turn of
    /// the event loop later; the work holds on until it shows.
    bool isOffering() const { return m_isOffering; }
    /// The save panel shows now (or the file went nowhere).
    void setOffered()
    {
        if (!std::exchange(m_isOffering, false))
            return;
        Q_EMIT changed();
    }
    /// Rendering, offering or saving: no other export starts.
    bool isBusy() const { return m_isRendering || m_isOffering || m_isSaving; }
    void setSaving(bool saving)
    {
        m_isSaving = saving;
        Q_EMIT changed();
    }
    const std::optional<ExportedFile>& rendered() const { return m_rendered; }
    const std::optional<QString>& error() const { return m_error; }
    /// A failure after the service answered (the file could not be written).
    void setError(std::optional<QString> error)
    {
        m_error = std::move(error);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();
    void exportReady(const ExportedFile& file);

protected:
    using QObject::QObject;

    /// Awaits the bytes that `send()` asks for and keeps them as a file of
    /// `type`, offered through `exportReady`; a failure becomes the error.
    /// `send` is taken by reference: it is called before the first suspension.
    template <typename Send>
    QCoro::Task<> renderFile(const Send& send, ExportedFile::ContentType type)
    {
        QPointer<ExportRendering> self(this);
        m_isRendering = true;
        m_error.reset();
        Q_EMIT changed();
        try {
            auto sending = send();
            const QByteArray data = co_await sending;
            if (!self)
                co_return;
            m_rendered = ExportedFile { data, type };
            m_isRendering = false;
            m_isOffering = true;
            Q_EMIT changed();
            Q_EMIT exportReady(*m_rendered);
        } catch (const std::exception& failure) {
            if (!self)
                co_return;
            m_error = Session::describe(failure);
            m_isRendering = false;
            Q_EMIT changed();
        }
    }

private:
    bool m_isRendering = false;
    bool m_isSaving = false;
    bool m_isOffering = false;
    std::optional<ExportedFile> m_rendered;
    std::optional<QString> m_error;
};

} // namespace pennafor
