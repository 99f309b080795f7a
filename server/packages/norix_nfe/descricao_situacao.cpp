// NORIX_NFE's texts for document statuses, as the windows show them:
// DESCRICAO_SITUACAO(status, kind): 'NS' an outgoing invoice's status, 'NF' (the default) an NF-e's;
// DESCRICAO_SITUACAO_TELAS(status IN OUT, colour OUT): the caption and colour name of a status
// filter box ('D' not issued, 'I' with divergences, 'E' in emission, 'A' issued, 'C' cancelled,
// 'R' denied);
// DESCRICAO_FORMA_EMISSAO(form): the NF-e emission form (tpEmis).
#include "server/Routines.h"

namespace server::packages {

namespace {

// Both the status and the kind are upper-cased before they are compared, so 'a' with 'nf' gives
// "Autorizada". Any kind other than NF falls through to the outgoing invoice texts below. A null
// status becomes an empty string and ends in the default text of whichever branch runs, so the
// result is never null.
QVariant descricaoSituacao(const QVariant& situacao, const QString& tipo)
{
    const QString s = situacao.toString().toUpper();
    if (tipo.toUpper() == QLatin1String("NF")) {
        static const QHash<QString, QString> nfe = {
            {QStringLiteral("D"), QStringLiteral("Digitada")},   {QStringLiteral("E"), QStringLiteral("Enviada")},
            {QStringLiteral("A"), QStringLiteral("Autorizada")}, {QStringLiteral("I"), QStringLiteral("Autorizada")},
            {QStringLiteral("J"), QStringLiteral("Rejeitada")},  {QStringLiteral("C"), QStringLiteral("Cancelada")},
            {QStringLiteral("R"), QStringLiteral("Denegada")},   {QStringLiteral("U"), QStringLiteral("Inutilizada")},
            {QStringLiteral("G"), QStringLiteral("Denegada")},   {QStringLiteral("P"), QStringLiteral("Processamento")}};
        // A letter missing from the table reads the same as D, so 'X' or an empty status gives
        // "Digitada".
        return nfe.value(s, QStringLiteral("Digitada"));
    }
    // The letters don't mean the same here as in the NF table: G is "Em Emissão" for an outgoing
    // invoice but "Denegada" for an NF-e, so the two lists can't be merged.
    if (s == QLatin1String("G"))
        return QStringLiteral("Em Emissão");
    if (s == QLatin1String("I"))
        return QStringLiteral("Emitida");
    if (s == QLatin1String("C"))
        return QStringLiteral("Cancelada");
    if (s == QLatin1String("R"))
        return QStringLiteral("Denegada");
    // D has no test of its own: it lands here with an empty status and any other letter not tested
    // above.
    return QStringLiteral("Não Emitida");
}

} // namespace

void register_norix_nfe_descricao_situacao(Routines& routines)
{
    // The kind may be left out and then counts as 'NF'. A caller after an invoice's text has to
    // pass 'NS': status 'G' alone gives "Denegada", with 'NS' it gives "Em Emissão".
    routines.add({QStringLiteral("NORIX_NFE.DESCRICAO_SITUACAO"),
                  {{QStringLiteral("P_SITUACAO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_TIPO"), BindDirection::In, OracleType::Varchar2, true, QStringLiteral("NF")}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) { return descricaoSituacao(call.arg(0), call.arg(1).toString()); }});

    // The first argument is both input and output: the caller's status letter is replaced by the
    // caption, so a caller that still needs the letter must keep a copy.
    routines.add({QStringLiteral("NORIX_NFE.DESCRICAO_SITUACAO_TELAS"),
                  {{QStringLiteral("SITUACAO"), BindDirection::InOut, OracleType::Varchar2, false, {}},
                   {QStringLiteral("COR_LABEL"), BindDirection::Out, OracleType::Varchar2, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      struct Tela { const char* legenda; const char* cor; };
                      static const QHash<QString, Tela> telas = {
                          {QStringLiteral("D"), {"Não Emitidas", "clWindowText"}},
                          {QStringLiteral("I"), {"Divergentes", "clMaroon"}},
                          {QStringLiteral("E"), {"Em Emissão", "clGreen"}},
                          {QStringLiteral("A"), {"Emitidas", "clBlue"}},
                          {QStringLiteral("C"), {"Canceladas", "clRed"}},
                          {QStringLiteral("R"), {"Denegadas", "clPurple"}}};
                      // The lookup keeps an iterator instead of taking a default value, so that an
                      // unknown letter can be told from a known one.
                      const auto t = telas.constFind(call.arg(0).toString().toUpper());
                      if (t == telas.constEnd()) {
                          // For an unknown or null status only the colour is set; the status
                          // argument keeps what the caller passed.
                          call.arg(1) = QStringLiteral("clWindowText");
                          return QVariant();
                      }
                      // Overwriting the argument is harmless to the next line, since t points into
                      // the static table and not into the argument. The captions are UTF-8
                      // literals with accents, hence fromUtf8: 'e' comes back as "Em Emissão" with
                      // "clGreen".
                      call.arg(0) = QString::fromUtf8(t->legenda);
                      call.arg(1) = QString::fromUtf8(t->cor);
                      return QVariant();
                  }});

    routines.add({QStringLiteral("NORIX_NFE.DESCRICAO_FORMA_EMISSAO"),
                  {{QStringLiteral("P_FORMA_EMISSAO"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      static const QHash<int, QString> formas = {
                          {1, QStringLiteral("Normal")},           {2, QStringLiteral("Contingência FS-IA")},
                          {3, QStringLiteral("Contingência SCAN")}, {4, QStringLiteral("Contingência EPEC")},
                          {5, QStringLiteral("Contingência FS-DA")}, {6, QStringLiteral("Contingência SVC-AN")},
                          {7, QStringLiteral("Contingência SVC-RS")}, {9, QStringLiteral("Contingência off-line")}};
                      // Without this test a null form would be converted to 0 and looked up like a
                      // number.
                      if (!call.arg(0).isValid())
                          return {};
                      // A form without an entry, such as 8, gives a null string and not an error.
                      return formas.value(call.arg(0).toInt(), QString());
                  }});
}

} // namespace server::packages
