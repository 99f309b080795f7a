#pragma once
// A matrix-printer queue that keeps the jobs sent to it instead of handing them to the system.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/report/TRDprint.h"

namespace support {

class RecordingMatrixQueue : public rpt::TFilaImpressaoMatricial {
public:
    struct Job {
        QString queue;
        QByteArray escp;
        QString title;
        int copies = 1;
    };
    RecordingMatrixQueue() : previous_(rpt::SetFilaImpressaoMatricial(this)) {}
    ~RecordingMatrixQueue() override { rpt::SetFilaImpressaoMatricial(previous_); }
    void Envia(const QString& fila, const QByteArray& escp, const QString& titulo, int copias) override
    {
        jobs.push_back({fila, escp, titulo, copias});
    }
    std::vector<Job> jobs;

private:
    rpt::TFilaImpressaoMatricial* previous_;
};

} // namespace support
