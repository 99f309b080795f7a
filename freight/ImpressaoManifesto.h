#pragma once
// The cargo manifest pages of a freight bill on the matrix printer (170 columns x 51 lines): every
// line of every manifest that carries the bill, 33 to a page between its header and its footer.
// Used by the manifest list's print and by the freight bill list's conference report.
#include <QString>
#include <QVariant>

#include "platform/report/TRDprint.h"

// Lays the bill's manifest lines out on `rd` (already open); returns how many lines it printed.
// `cidadeEmpresa`: the city of the company the list is on, printed in each footer.
int ImprimeManifestoCarga(rpt::TRDprint& rd, const QVariant& idFreteCtrc, const QString& cidadeEmpresa);
// The manifests of the bill marked printed.
void MarcaManifestosImpressos(const QVariant& idFreteCtrc);
