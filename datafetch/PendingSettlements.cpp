#include "datafetch/PendingSettlements.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace {
constexpr quint32 Magic = 0x514f5053; // "QOPS"
constexpr quint32 FormatVersion = 1;
} // namespace

PendingSettlements::PendingSettlements(QString path) : m_path(std::move(path)) {}

bool PendingSettlements::load(QString *error)
{
    m_steps.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    QList<Step> steps;
    while (magic == Magic && version == FormatVersion && in.status() == QDataStream::Ok && !in.atEnd()) {
        Step step;
        in >> step.item >> step.label >> step.queueId >> step.queued;
        steps << step;
    }
    if (magic != Magic || version != FormatVersion || in.status() != QDataStream::Ok) {
        *error = QStringLiteral("The file %1 is not one this program wrote.").arg(m_path);
        return false;
    }
    m_steps = std::move(steps);
    return true;
}

qsizetype PendingSettlements::indexOf(const QVariantList &item) const
{
    for (qsizetype i = 0; i < m_steps.size(); ++i)
        if (m_steps.at(i).item == item)
            return i;
    return -1;
}

bool PendingSettlements::holds(const QVariantList &item) const
{
    return indexOf(item) >= 0;
}

bool PendingSettlements::hold(const Step &step)
{
    const qsizetype at = indexOf(step.item);
    if (at < 0)
        m_steps << step;
    else if (m_steps.at(at) == step && m_writeError.isEmpty())
        return true; // as written
    else
        m_steps[at] = step;
    return save();
}

bool PendingSettlements::drop(const QVariantList &item)
{
    const qsizetype at = indexOf(item);
    if (at < 0)
        return true;
    m_steps.removeAt(at);
    return save();
}

bool PendingSettlements::save()
{
    m_writeError.clear();
    if (m_path.isEmpty())
        return true;
    if (m_steps.isEmpty()) {
        if (QFile::exists(m_path) && !QFile::remove(m_path))
            m_writeError = QStringLiteral("Cannot remove ") + m_path;
        return m_writeError.isEmpty();
    }
    // Written whole or not at all: a half file would lose every step.
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        QDataStream out(&file);
        out.setVersion(QDataStream::Qt_6_0);
        out << Magic << FormatVersion;
        for (const Step &step : std::as_const(m_steps))
            out << step.item << step.label << step.queueId << step.queued;
        if (file.commit())
            return true;
    }
    m_writeError = file.errorString();
    return false;
}
