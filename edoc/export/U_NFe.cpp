/*
 * Exports invoices as pipe-separated records for the NF-e import and drives the dialogs around
 * that. A table ties each kind code to its queries, whose SQL is copied into shared query
 * components; key list 1 holds the requested notes and key list 2 those for the conference print.
 * Each header row becomes a block of records that is stored in the database and added to the file
 * text. A note with an unknown tax situation is set aside with its reason and the others go on,
 * while a failure in a wrapped step gets that step's prefix and ends the export.
 */
#include "edoc/export/U_NFe.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtDebug>

#include "edoc/export/U_NFe_Msg.h"
#include "edoc/export/U_NFe_Sql.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TQuery.h"

TF_NFe* F_NFe = nullptr;

namespace {

// Ends each record, without a line feed, and also breaks lines in messages.
const QChar CR(13);

// The most a note's extra text of the additional information may hold.
constexpr int tamanhoTextoAdicional = 4344;

// One requested note as the not-exported list shows it.
struct NotaSolicitada {
    // Kept as text because it is compared with the SEQUENCIAL_NOTA text of the header query, both
    // in the list of exported notes and in the reasons for refusal.
    QString sequencial;
    QString numero;
    QString serie;
    QString destinatario;
};

// A form passed as owner keeps the query among its components; callers that pass a null owner hold
// the result in core::Owned instead. A null sql leaves the statement empty, as for the three
// working queries that copiaSql fills later.
db::TQuery* novaQuery(core::TComponent* owner, const QString& name, const char* sql)
{
    auto* q = new db::TQuery(owner);
    q->SetName(name);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    if (sql)
        q->SQL.SetText(QString::fromUtf8(sql));
    return q;
}

db::TQuery* novaQuery(core::TComponent* owner, const QString& name, const QString& sql)
{
    // The nullptr selects the const char* overload, so this one does not call itself.
    db::TQuery* q = novaQuery(owner, name, nullptr);
    q->SQL.SetText(sql);
    return q;
}

// A kind's header and item queries: its inner select inside the shared outer one.
QString cabecalho(const char* notas)
{
    // The inner select must yield the columns that the shared outer part names, so a new kind only
    // has to supply its own middle piece.
    return QString::fromUtf8(nfe_sql::CabecalhoInicio) + QString::fromUtf8(notas) + QString::fromUtf8(nfe_sql::CabecalhoFim);
}

QString itens(const char* linhas)
{
    return QString::fromUtf8(nfe_sql::ItemInicio) + QString::fromUtf8(linhas) + QString::fromUtf8(nfe_sql::ItemFim);
}

// A failure of a step keeps its own prefix, then the underlying text.
[[noreturn]] void falha(const QString& prefixo, const std::exception& e)
{
    // The project's exceptions carry their message as a QString, which is used directly; any other
    // exception only offers what(), read as UTF-8.
    auto* nosso = dynamic_cast<const core::Exception*>(&e);
    throw core::Exception(prefixo + CR + (nosso ? nosso->message() : QString::fromUtf8(e.what())));
}

// Runs one step and rethrows its failure with a prefix. The EAbort handler comes first so that an
// abort passes unchanged. A NotaRecusada thrown inside would come out as a plain core::Exception
// and no longer be recognised as a refusal, so code that can refuse a note must stay outside.
template <class F> void etapa(const QString& prefixo, F&& trabalho)
{
    try {
        trabalho();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        falha(prefixo, e);
    }
}

// The target is closed before its text changes. With a null source the text is emptied, which
// happens for kinds without referenced notes.
void copiaSql(db::TQuery* destino, const db::TQuery* origem)
{
    destino->Close();
    destino->SQL.SetText(origem ? origem->SQL.Text() : QString());
}

void atribui(db::TQuery* q, const QString& nome, const QVariant& valor)
{
    // A name the statement does not use is skipped, so the caller can offer the same values
    // whichever parameters the SQL has.
    if (db::TParam* p = q->Params().FindParam(nome))
        p->SetValue(valor);
}

QString texto(const db::TDataSet* q, const char* campo)
{
    return q->FieldByName(QString::fromLatin1(campo))->AsString();
}

// The text of one record: its identifier and each field followed by "|", then CR. A field never
// carries a separator of its own: a "|" or line break typed into a name or a remark would shift
// every field after it.
class Registros {
public:
    // Each field is closed by a bar, not only separated by one: H with the fields 1 and abc gives
    // H|1|abc| and a record without fields gives M| alone. An empty field still writes its bar,
    // which keeps the later positions right.
    void registro(const QString& id, const QStringList& campos = {})
    {
        texto_ += id;
        texto_ += QLatin1Char('|');
        for (const QString& c : campos) {
            texto_ += limpa(c);
            texto_ += QLatin1Char('|');
        }
        texto_ += CR;
    }
    // A record whose field already holds its own identifier ("X04|" + CNPJ).
    void registroPronto(const QString& conteudo)
    {
        // Bars are kept here, since the content brings its own identifier and separator; only line
        // breaks are turned into blanks.
        QString c = conteudo;
        c.replace(CR, QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        texto_ += c + QLatin1Char('|') + CR;
    }
    const QString& texto() const { return texto_; }

    // Field lists of a dataset's columns, by name.
    static QStringList campos(const db::TDataSet* q, std::initializer_list<const char*> nomes)
    {
        QStringList out;
        // The global qualifier is needed because the member texto() hides the free function of the
        // same name inside this class.
        for (const char* n : nomes)
            out << ::texto(q, n);
        return out;
    }

private:
    static QString limpa(QString c)
    {
        // Each bar, carriage return or line feed is replaced by one blank, so words stay apart and
        // the text keeps its length.
        c.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(CR, QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return c;
    }
    QString texto_;
};

// A note whose records cannot be written; it goes to the not-exported list with the reason.
class NotaRecusada : public core::Exception {
public:
    using core::Exception::Exception;
};

// Text that is not a whole number gives -1, which differs from the real situation 00 and falls
// outside the ranges tested later.
int numeroCst(const QString& cst)
{
    bool ok = false;
    const int n = cst.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// The ICMS fields of the item's situation.
QStringList camposIcms(const db::TDataSet* i)
{
    // Most situations are compared as exact text, while 40, 41 and 50 are compared as numbers. The
    // column lists follow the record's positions, so their order is part of the format and must
    // not be rearranged.
    const QString cst = texto(i, "CST");
    const int n = numeroCst(cst);
    using R = Registros;
    if (cst == QLatin1String("00"))
        return R::campos(i, {"CST", "MODBC", "VBC", "PICMS", "VICMS"});
    if (cst == QLatin1String("10"))
        return R::campos(i, {"CST", "MODBC", "VBC", "PICMS", "VICMS", "MODBCST", "PMVAST", "PREDBCST", "VBCST",
                             "PICMSST", "VICMSST"});
    if (cst == QLatin1String("20") || cst == QLatin1String("51"))
        return R::campos(i, {"CST", "MODBC", "PREDBC", "VBC", "PICMS", "VICMS"});
    if (cst == QLatin1String("30"))
        return R::campos(i, {"CST", "MODBCST", "PMVAST", "PREDBCST", "VBCST", "PICMSST", "VICMSST"});
    // Nothing is calculated for these three, so the situation stands alone in the record.
    if (n == 40 || n == 41 || n == 50)
        return R::campos(i, {"CST"});
    if (cst == QLatin1String("60"))
        return R::campos(i, {"CST", "VBCST", "VICMSST"});
    if (cst == QLatin1String("70") || cst == QLatin1String("90"))
        return R::campos(i, {"CST", "MODBC", "PREDBC", "VBC", "PICMS", "VICMS", "MODBCST", "PMVAST", "PREDBCST",
                             "VBCST", "PICMSST", "VICMSST"});
    // A situation the layout has no group for cannot make a valid record: the note is refused.
    throw NotaRecusada(QStringLiteral("Situação tributária do ICMS desconhecida: ") + cst.trimmed());
}

// Whether `n` is a situation of PIS and COFINS at all: 01 to 09, 49 to 56, 60 to 67, 70 to 75,
// 98 and 99.
bool situacaoContribuicao(int n)
{
    return (n >= 1 && n <= 9) || (n >= 49 && n <= 56) || (n >= 60 && n <= 67) || (n >= 70 && n <= 75) || n == 98
           || n == 99;
}

// The situations 49 to 99 of PIS and COFINS belong to the layout's group of other operations,
// which 99 gives its record: they are written as 99 is.
bool outrasOperacoes(int n)
{
    // Looks only at the limits, so 57 passes here although it is no situation; camposContribuicao
    // refuses such a number by its own check before it writes a field.
    return n >= 49 && n <= 99;
}

// PIS or COFINS fields of the item's situation: cst, base, rate, value, quantity base and
// quantity rate columns of that tax (`imposto` names it in a refusal).
QStringList camposContribuicao(const db::TDataSet* i, const char* imposto, const char* cst, const char* base,
                               const char* aliquota, const char* valor, const char* qBC, const char* vAliq)
{
    // An empty or non-numeric situation becomes -1 and is refused just below, and the refusal
    // shows the column's original text.
    const int n = numeroCst(texto(i, cst));
    // What is no situation of the tax at all cannot make a record the import takes.
    if (!situacaoContribuicao(n))
        throw NotaRecusada(QStringLiteral("Situação tributária do %1 desconhecida: %2")
                               .arg(QString::fromLatin1(imposto), texto(i, cst).trimmed()));
    // 1 and 2 are charged by a percentage of a base, 3 by an amount per quantity, hence the
    // different pairs of columns in the middle.
    if (n == 1 || n == 2)
        return Registros::campos(i, {cst, base, aliquota, valor});
    if (n == 3)
        return Registros::campos(i, {cst, qBC, vAliq, valor});
    // Only the situation and the value go here; montaItem writes base and rate in a record of
    // their own, Q07 or S07, right after.
    if (outrasOperacoes(n))
        return Registros::campos(i, {cst, valor});
    // 4 to 9 (not taxed): the situation alone.
    return Registros::campos(i, {cst});
}

// The record suffix of the PIS or COFINS group: the query's, but "05" (other operations) for every
// situation that group takes.
QString grupoContribuicao(const db::TDataSet* i, const char* tag, int cst)
{
    // A PIS situation of 70 is thus written under Q05 whatever the query's tag column says.
    return outrasOperacoes(cst) ? QStringLiteral("05") : texto(i, tag);
}

// A state registration as the layout takes it: digits, or "ISENTO" (written as a blank, as an
// absent registration is).
QString inscricaoEstadual(const QString& ie)
{
    if (ie.trimmed().toUpper() == QLatin1String("ISENTO"))
        return QStringLiteral(" ");
    // Punctuation is dropped, so 12.345-6 becomes 123456. Text without a single digit gives a
    // blank, just as an empty one does.
    QString digitos;
    for (QChar c : ie)
        if (c.isDigit())
            digitos += c;
    return digitos.isEmpty() ? QStringLiteral(" ") : digitos;
}

// Appends the records of the item on which the query stands; the order of the calls is the order
// in the file. It may throw NotaRecusada after some records were added, which does no harm because
// montaNota then gives up the whole text.
void montaItem(Registros& r, const db::TDataSet* i)
{
    r.registro(QStringLiteral("H"), Registros::campos(i, {"NITEM", "INFADPROD"}));
    r.registro(QStringLiteral("I"), Registros::campos(i, {"CPROD", "CEAN", "XPROD", "NCM", "EX_TIPI", "GENERO", "CFOP",
                                                          "UCOM", "QCOM", "VUNCOM", "VPROD", "CEANTRIB", "UTRIB",
                                                          "QTRIB", "VUNTRIB", "VFRETE", "VSEG", "VDESC"}));
    r.registro(QStringLiteral("M"));
    r.registro(QStringLiteral("N"));
    // The suffix comes from the query, while the fields come from the situation. The origin goes
    // before them because each situation shares that first position.
    r.registro(QLatin1Char('N') + texto(i, "TAG_N"), QStringList{texto(i, "ORIG")} + camposIcms(i));

    if (texto(i, "CRIA_TAG_O") == QLatin1String("SIM")) {
        const int cstIpi = numeroCst(texto(i, "CST_IPI"));
        // Situations 0, 49, 50 and 99 carry a value, and the O10 record with base and rate follows
        // for them alone. The others write only their situation. Text that is not a number gives
        // -1 and counts as not taxed.
        const bool tributado = cstIpi == 0 || cstIpi == 49 || cstIpi == 50 || cstIpi == 99;
        r.registro(QStringLiteral("O"), Registros::campos(i, {"CLENQ", "CNPJPROD", "CSELO", "QSELO", "CENQ"}));
        r.registro(QLatin1Char('O') + texto(i, "TAG_O07_O08"),
                   tributado ? Registros::campos(i, {"CST_IPI", "VIPI"}) : Registros::campos(i, {"CST_IPI"}));
        if (tributado)
            r.registro(QStringLiteral("O10"), Registros::campos(i, {"VBCIPI", "PIPI"}));
    }

    const int cstPis = numeroCst(texto(i, "CST_PIS"));
    r.registro(QStringLiteral("Q"));
    r.registro(QLatin1Char('Q') + grupoContribuicao(i, "TAG_Q", cstPis),
               camposContribuicao(i, "PIS", "CST_PIS", "VBC_PIS", "PPIS", "VPIS", "QBCPROD", "VALIQPROD"));
    // Tests the same range that chose suffix 05 above, so Q07 appears exactly when the Q05 record
    // was written without base and rate.
    if (outrasOperacoes(cstPis))
        r.registro(QStringLiteral("Q07"), Registros::campos(i, {"VBC_PIS", "PPIS"}));
    if (cstPis != 7) {
        r.registro(QStringLiteral("R"), Registros::campos(i, {"VPIS"}));
        r.registro(QStringLiteral("R02"), Registros::campos(i, {"VBC_PIS", "PPIS"}));
    }

    // The situation column is spelled CST_CONFINS, unlike the COFINS columns beside it; fields are
    // looked up by name, so this spelling has to agree with the query.
    const int cstCofins = numeroCst(texto(i, "CST_CONFINS"));
    r.registro(QStringLiteral("S"));
    r.registro(QLatin1Char('S') + grupoContribuicao(i, "TAG_S", cstCofins),
               camposContribuicao(i, "COFINS", "CST_CONFINS", "VBC_COFINS", "PCOFINS", "VCOFINS", "QBCPROD_COFINS",
                                  "VALIQPROD_COFINS"));
    if (outrasOperacoes(cstCofins))
        r.registro(QStringLiteral("S07"), Registros::campos(i, {"VBC_COFINS", "PCOFINS"}));
}

// Characters a Windows file name cannot hold.
QString semCaracteresInvalidos(QString s)
{
    // Applied to the parts of the name that come from data. The characters are removed, not
    // replaced, so A/B becomes AB.
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        s.remove(c);
    return s;
}

QString inteiro(double valor)
{
    // The double goes through an integer because QString::number would write 1234567.0 as
    // 1.23457e+06. A fraction is cut off, not rounded.
    return QString::number(qint64(valor));
}

void abreNoNavegador(const QUrl& endereco)
{
    // Without a display there is nobody to see the page.
    const QString plataforma = QGuiApplication::platformName();
    // On these two Qt platforms the address is only logged and the function returns, so no browser
    // is started and no dialog waits for an answer.
    if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal")) {
        qInfo().noquote() << "NF-e:" << endereco.toString();
        return;
    }
    if (!QDesktopServices::openUrl(endereco))
        ui::MessageDlg(QStringLiteral("Não há neste computador um navegador que abra o endereço:\n") + endereco.toString(),
                       ui::mtWarning, {ui::mbOK});
}

} // namespace

// A kind of note: its design-time queries, and what else its records take.
struct TF_NFe::TipoNota {
    // The code under which callers ask for the kind. montaNota and gerarNFe also compare it
    // directly for details this table does not hold.
    QString tpnf;
    // Pointers to members instead of to queries: the table is static and shared, and each form
    // applies them to itself with this->*.
    db::TQuery* TF_NFe::*consultaNota;
    db::TQuery* TF_NFe::*consultaItem;
    db::TQuery* TF_NFe::*consultaReferenciadas;   // nullptr: no referenced notes
    // Finds number, series and recipient of one requested note, for the list shown when that note
    // is not exported.
    db::TQuery* TF_NFe::*consultaLocaliza;
    bool textoAdicional;                          // runs Q_infCpl
    const char* gravaTexto;                       // the block that stores a note's text
};

// Builds the form in code: labels, progress bar, then the queries. The queries named for a kind
// are never opened under that name by gerarNFe, which only takes their SQL; Q_NF, Q_NFItem and
// Q_NF_Referenciadas are the ones that run.
TF_NFe::TF_NFe(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_NFe"));
    SetCaption(QStringLiteral(" Nota Fiscal Eletrônica"));
    SetPosition(ui::poScreenCenter);
    SetBorderStyle(ui::bsDialog);
    SetClientWidth(360);
    SetClientHeight(96);

    // The three labels share one position and start hidden; gerarNFe shows them as the work
    // advances.
    auto rotulo = [this](const QString& nome, const QString& legenda) {
        auto* l = new ui::TLabel(this);
        l->SetName(nome);
        l->SetParent(this);
        l->SetBounds(16, 16, 328, 16);
        l->SetCaption(legenda);
        l->SetVisible(false);
        return l;
    };
    lblBuscandoNFs = rotulo(QStringLiteral("lblBuscandoNFs"), QStringLiteral("Buscando dados das Notas Fiscais"));
    lblMontandoNFe = rotulo(QStringLiteral("lblMontandoNFe"), QStringLiteral("Montando estrutura do arquivo NFe"));
    lblGravandoNFe = rotulo(QStringLiteral("lblGravandoNFe"), QStringLiteral("Gravando arquivo NFe"));

    GaugeProgressao = new ui::TProgressBar(this);
    GaugeProgressao->SetName(QStringLiteral("GaugeProgressao"));
    GaugeProgressao->SetParent(this);
    GaugeProgressao->SetBounds(16, 52, 328, 20);

    Q_NF = novaQuery(this, QStringLiteral("Q_NF"), nullptr);
    Q_NFItem = novaQuery(this, QStringLiteral("Q_NFItem"), nullptr);
    Q_NF_Referenciadas = novaQuery(this, QStringLiteral("Q_NF_Referenciadas"), nullptr);
    Q_infCpl = novaQuery(this, QStringLiteral("Q_infCpl"), nfe_sql::InfCpl);
    Q_Parametros = novaQuery(this, QStringLiteral("Q_Parametros"), nfe_sql::Parametros);
    Q_Relatorio = novaQuery(this, QStringLiteral("Q_Relatorio"), nfe_sql::Relatorio);
    Q_Relatorio->ParamByName(QStringLiteral("CHAVE_LISTA"))->SetValue(2);   // the notes this export wrote

    Q_NF_DevolucaoEntrada =
        novaQuery(this, QStringLiteral("Q_NF_DevolucaoEntrada"), cabecalho(nfe_sql::NF_DevolucaoEntrada));
    Q_NFItem_DevolucaoEntrada =
        novaQuery(this, QStringLiteral("Q_NFItem_DevolucaoEntrada"), itens(nfe_sql::ItensDevolucaoEntrada));
    Q_NF_ReferenciadasDevEntrada =
        novaQuery(this, QStringLiteral("Q_NF_ReferenciadasDevEntrada"), nfe_sql::NF_ReferenciadasDevEntrada);
    Q_Localiza_DevolucaoEntrada =
        novaQuery(this, QStringLiteral("Q_Localiza_DevolucaoEntrada"), nfe_sql::LocalizaDevolucaoEntrada);
    Q_NF_Faturamento = novaQuery(this, QStringLiteral("Q_NF_Faturamento"), cabecalho(nfe_sql::NF_Faturamento));
    Q_NFItem_Faturamento = novaQuery(this, QStringLiteral("Q_NFItem_Faturamento"), itens(nfe_sql::ItensFaturamento));
    Q_Localiza_Faturamento = novaQuery(this, QStringLiteral("Q_Localiza_Faturamento"), nfe_sql::LocalizaSaidaCliente);
    Q_NF_Avulsa = novaQuery(this, QStringLiteral("Q_NF_Avulsa"), cabecalho(nfe_sql::NF_Avulsa));
    Q_NFItem_Avulsa = novaQuery(this, QStringLiteral("Q_NFItem_Avulsa"), itens(nfe_sql::ItensAvulsa));
    Q_NF_ReferenciadasAvulsa =
        novaQuery(this, QStringLiteral("Q_NF_ReferenciadasAvulsa"), nfe_sql::NF_ReferenciadasAvulsa);
    Q_Titulo = novaQuery(this, QStringLiteral("Q_Titulo"), nfe_sql::Titulo);
    Q_NF_FaturamentoEntrada =
        novaQuery(this, QStringLiteral("Q_NF_FaturamentoEntrada"), cabecalho(nfe_sql::NF_FaturamentoEntrada));
    Q_NFItem_FaturamentoEntrada =
        novaQuery(this, QStringLiteral("Q_NFItem_FaturamentoEntrada"), itens(nfe_sql::ItensFaturamentoEntrada));
    Q_TotalNFP = novaQuery(this, QStringLiteral("Q_TotalNFP"), nfe_sql::TotalNFP);
    Q_NPR = novaQuery(this, QStringLiteral("Q_NPR"), nfe_sql::NPR);
    Q_NF_EntradaSuprimento =
        novaQuery(this, QStringLiteral("Q_NF_EntradaSuprimento"), cabecalho(nfe_sql::NF_EntradaSuprimento));
    Q_NFItem_EntradaSuprimento =
        novaQuery(this, QStringLiteral("Q_NFItem_EntradaSuprimento"), itens(nfe_sql::ItensEntrada));
    Q_Localiza_EntradaSuprimento =
        novaQuery(this, QStringLiteral("Q_Localiza_EntradaSuprimento"), nfe_sql::LocalizaEntradaFornecedor);
    Q_NF_DevolucaoSaida = novaQuery(this, QStringLiteral("Q_NF_DevolucaoSaida"), cabecalho(nfe_sql::NF_DevolucaoSaida));
    // The returned goods are the incoming note's lines, as for a supply note.
    Q_NFItem_DevolucaoSaida =
        novaQuery(this, QStringLiteral("Q_NFItem_DevolucaoSaida"), itens(nfe_sql::ItensEntrada));
    Q_NF_ReferenciadasDevSaida =
        novaQuery(this, QStringLiteral("Q_NF_ReferenciadasDevSaida"), nfe_sql::NF_ReferenciadasDevSaida);
    Q_Localiza_DevolucaoSaida =
        novaQuery(this, QStringLiteral("Q_Localiza_DevolucaoSaida"), nfe_sql::LocalizaDevolucaoSaida);

    Q_NF_Cooperados = novaQuery(this, QStringLiteral("Q_NF_Cooperados"), cabecalho(nfe_sql::NF_Cooperados));
    Q_NFItem_Cooperados = novaQuery(this, QStringLiteral("Q_NFItem_Cooperados"), itens(nfe_sql::ItensCooperados));

    CriaRelatorio();
    // gerarNFe opens the web page only through this member and tests it first, so it can be
    // replaced, or emptied to open nothing.
    AbreEndereco = abreNoNavegador;
}

const TF_NFe::TipoNota& TF_NFe::tipoNota(const QString& tpnf) const
{
    // Some kinds share queries: A uses the locate query of F, while FE and EC use that of ES. ES
    // and EC have no extra text. Being static, the table outlives the call, so the returned
    // reference stays valid.
    static const TipoNota tipos[] = {
        {QStringLiteral("DE"), &TF_NFe::Q_NF_DevolucaoEntrada, &TF_NFe::Q_NFItem_DevolucaoEntrada,
         &TF_NFe::Q_NF_ReferenciadasDevEntrada, &TF_NFe::Q_Localiza_DevolucaoEntrada, true,
         nfe_sql::GravaTextoSaida},
        {QStringLiteral("F"), &TF_NFe::Q_NF_Faturamento, &TF_NFe::Q_NFItem_Faturamento, nullptr,
         &TF_NFe::Q_Localiza_Faturamento, true, nfe_sql::GravaTextoSaida},
        {QStringLiteral("A"), &TF_NFe::Q_NF_Avulsa, &TF_NFe::Q_NFItem_Avulsa, &TF_NFe::Q_NF_ReferenciadasAvulsa,
         &TF_NFe::Q_Localiza_Faturamento, true, nfe_sql::GravaTextoSaida},
        {QStringLiteral("FE"), &TF_NFe::Q_NF_FaturamentoEntrada, &TF_NFe::Q_NFItem_FaturamentoEntrada, nullptr,
         &TF_NFe::Q_Localiza_EntradaSuprimento, true, nfe_sql::GravaTextoEntrada},
        {QStringLiteral("ES"), &TF_NFe::Q_NF_EntradaSuprimento, &TF_NFe::Q_NFItem_EntradaSuprimento, nullptr,
         &TF_NFe::Q_Localiza_EntradaSuprimento, false, nfe_sql::GravaTextoEntrada},
        {QStringLiteral("DS"), &TF_NFe::Q_NF_DevolucaoSaida, &TF_NFe::Q_NFItem_DevolucaoSaida,
         &TF_NFe::Q_NF_ReferenciadasDevSaida, &TF_NFe::Q_Localiza_DevolucaoSaida, true, nfe_sql::GravaTextoEntrada},
        {QStringLiteral("EC"), &TF_NFe::Q_NF_Cooperados, &TF_NFe::Q_NFItem_Cooperados, nullptr,
         &TF_NFe::Q_Localiza_EntradaSuprimento, false, nfe_sql::GravaTextoEntrada},
    };
    for (const TipoNota& t : tipos) {
        if (t.tpnf == tpnf)
            return t;
    }
    // The code must match exactly, including case; an empty or unknown one stops the export before
    // any query runs.
    throw core::Exception(QStringLiteral("Tipo de nota fiscal não suportado na exportação NF-e: \"%1\"").arg(tpnf));
}

void TF_NFe::destaca(ui::TLabel* label, bool negrito)
{
    // Changes only the bold bit, so other styles set on the label survive.
    ui::TFontStyles estilo = label->Font()->Style();
    estilo = negrito ? (estilo | ui::fsBold) : (estilo & ~ui::fsBold);
    label->Font()->SetStyle(estilo);
}

// Runs the whole export in a fixed order: checks, parameters, key list 1, the kind's queries, the
// notes, the list of those left out, and last the print and the web page. The requested notes are
// read from nronf[1] to nronf[count]; element 0 is not used.
void TF_NFe::gerarNFe(const TNronf& nronf, int count, const QString& tpnf, double nfini, int funcaoEmissor)
{
    const TipoNota& tipo = tipoNota(tpnf);
    // The array holds 200 notes; a count beyond it would read past its end. Refused before anything
    // is read or written.
    const int maximo = int(nronf.size()) - 1;
    // Index 0 being unused, an array of 201 elements admits 200 notes.
    if (count < 0 || count > maximo)
        throw core::Exception(QStringLiteral("A exportação NF-e aceita até %1 notas por vez; foram pedidas %2.")
                                  .arg(maximo)
                                  .arg(count));

    // 1. progress
    GaugeProgressao->SetMax(count);
    GaugeProgressao->SetPosition(0);
    lblBuscandoNFs->SetCaption(count < 2 ? QStringLiteral("Buscando dados da Nota Fiscal")
                                         : QStringLiteral("Buscando dados das Notas Fiscais"));
    lblBuscandoNFs->SetVisible(false);
    lblMontandoNFe->SetVisible(false);
    lblGravandoNFe->SetVisible(false);

    // 2. company parameters
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(U_NORIX::EmpresaAtual());
    Q_Parametros->Open();
    // All parameters are copied into locals because the query is closed again before the work
    // begins.
    const QString pasta = Q_Parametros->FieldByName(QStringLiteral("PASTA_DESTINO_NFE"))->AsString();
    const int ambiente = Q_Parametros->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsInteger();
    const QString ipNfe = Q_Parametros->FieldByName(QStringLiteral("IP_NFE"))->AsString();
    const QString portaNfe = Q_Parametros->FieldByName(QStringLiteral("PORTA_NFE"))->AsString();
    const int tipoEmissor = Q_Parametros->FieldByName(QStringLiteral("TIPO_EMISSOR"))->AsInteger();
    const int imprimeConferencia = Q_Parametros->FieldByName(QStringLiteral("IMPRIME_DANFE_CONFERENCIA"))->AsInteger();
    Q_Parametros->Close();

    // 3. the requested notes into key list 1, and as the not-exported list would show them
    U_NORIX::LimpaClausulaIn(1);
    std::vector<NotaSolicitada> solicitadas;
    db::TQuery* localiza = this->*tipo.consultaLocaliza;
    for (int i = 1; i <= count; ++i) {
        U_NORIX::InsereClausulaIn(1, nronf[std::size_t(i)]);
        localiza->Close();
        localiza->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsInteger(nronf[std::size_t(i)]);
        localiza->Open();
        // A requested note the locate query does not find has no data to show, so it will also be
        // absent from the final list.
        if (!localiza->IsEmpty())
            solicitadas.push_back({QString::number(nronf[std::size_t(i)]), texto(localiza, "NUMERO"),
                                   texto(localiza, "SERIE"), texto(localiza, "DESTINATARIO")});
        localiza->Close();
    }

    // 4. the kind's queries
    copiaSql(Q_NF, this->*tipo.consultaNota);
    copiaSql(Q_NFItem, this->*tipo.consultaItem);
    copiaSql(Q_NF_Referenciadas, tipo.consultaReferenciadas ? this->*tipo.consultaReferenciadas : nullptr);
    destaca(lblBuscandoNFs, true);
    lblBuscandoNFs->SetVisible(true);
    // Lets the form repaint before the query blocks this thread; otherwise the label would appear
    // only after it.
    QCoreApplication::processEvents();
    etapa(QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s): "), [&] { Q_NF->Open(); });

    // 5. the notes
    QStringList processadas;
    QHash<QString, QString> motivos;   // refused notes (by sequence number) and why
    if (!Q_NF->IsEmpty()) {
        // Only with this value is the form shown during the work; the print and the web page
        // further down depend on it as well.
        if (funcaoEmissor == 1) {
            Show();
            destaca(lblBuscandoNFs, false);
            destaca(lblMontandoNFe, true);
            lblMontandoNFe->SetVisible(true);
            QCoreApplication::processEvents();
        }
        QString textoArquivo;
        // Start values chosen to lose the first comparison: after notes 120 and 118 they are 118
        // and 120, and those two go into the file name.
        double menorNumero = 999999999, maiorNumero = 0;
        U_NORIX::LimpaClausulaIn(2);

        auto registraNotaFiscal = [&] {
            // A note without its NF-e record has nothing for the conference print to show.
            const QVariant id = Q_NF->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value();
            if (id.isValid())
                U_NORIX::InsereClausulaIn(2, id.toInt());
        };

        // With emitter type 1 the notes are only registered in key list 2 for the print; no
        // records are built, nothing is stored and no file is written.
        if (tipoEmissor == 1) {
            for (Q_NF->First(); !Q_NF->Eof(); Q_NF->Next())
                registraNotaFiscal();
        } else {
            for (Q_NF->First(); !Q_NF->Eof(); Q_NF->Next()) {
                registraNotaFiscal();
                GaugeProgressao->SetPosition(GaugeProgressao->Position() + 1);
                const QVariant sequencial = Q_NF->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value();
                // Entered before the note is built and taken out again if it is refused, so at the
                // end the list holds the notes that need no mention as left out.
                processadas << texto(Q_NF, "SEQUENCIAL_NOTA");

                QString adicional;
                if (tipo.textoAdicional)
                    adicional = textoAdicional(tpnf, sequencial);
                // A first cut to the limit; montaNota applies it again after adding the text about
                // referenced notes.
                adicional = adicional.left(tamanhoTextoAdicional);

                double numero = Q_NF->FieldByName(QStringLiteral("NNF"))->AsFloat();
                // Sales invoices in environment 2 can be numbered from nfini instead of their own
                // number: starting at 500, the notes get 500, 501 and so on. The number is taken
                // before the note is built, so a refused note uses one up.
                if (tpnf == QLatin1String("F") && nfini > -1 && ambiente == 2)
                    numero = nfini++;

                if (tipoEmissor == 2) {
                    QString nota;
                    try {
                        // montaNota receives the extra text by reference and may lengthen it.
                        // Accents are removed from the finished text, so the stored copy and the
                        // file get the same content.
                        nota = Rotinas::TiraAcentos(montaNota(tipo, numero, adicional));
                    } catch (const NotaRecusada& recusa) {
                        // The last entry is the one this pass added, so removing it cannot affect
                        // another note. The reason is kept for the list, and continue still moves
                        // to the next row.
                        processadas.removeLast();
                        motivos.insert(texto(Q_NF, "SEQUENCIAL_NOTA"), recusa.message());
                        continue;
                    }
                    menorNumero = std::min(menorNumero, numero);
                    maiorNumero = std::max(maiorNumero, numero);
                    // The stored copy is a complete file of one note, with its own header counting
                    // 1. The common file gets the records without that header, since it has one
                    // header for all.
                    gravaTextoNota(tipo, sequencial, QStringLiteral("NOTA FISCAL|1|") + CR + nota);
                    textoArquivo += nota;
                }
            }
        }

        destaca(lblMontandoNFe, false);
        destaca(lblGravandoNFe, true);
        lblGravandoNFe->SetVisible(true);
        QCoreApplication::processEvents();

        // Every note refused: there is nothing to hand over, and an empty file would say otherwise.
        if (tipoEmissor == 2 && !processadas.isEmpty()) {
            QString romaneio;
            if (tpnf == QLatin1String("F")) {
                // The name carries the romaneio of the last row only, even when the notes belong
                // to several. Moving the cursor is harmless now that the loop is over.
                Q_NF->Last();
                romaneio = QStringLiteral("(Romaneio_") + texto(Q_NF, "SEQUENCIAL_ROMANEIO") + QLatin1Char(')');
            }
            romaneio = semCaracteresInvalidos(romaneio);
            const QString usuario = semCaracteresInvalidos(U_NORIX::UsuarioBanco());
            // Notes 100 to 102 of user USR with romaneio 7 give NFe_100-102_USR_, fourteen digits
            // of server time, then (Romaneio_7).txt. In the time mask mm is the month and nn the
            // minutes.
            const QString nome = QStringLiteral("NFe_") + inteiro(menorNumero) + QLatin1Char('-') + inteiro(maiorNumero)
                                 + QLatin1Char('_') + usuario + QLatin1Char('_')
                                 + core::FormatDateTime(QStringLiteral("ddmmyyyyhhnnss"), U_NORIX::DataHoraServidor())
                                 + romaneio + QStringLiteral(".txt");
            // The header counts the accepted notes, so it agrees with the records that follow even
            // when some were refused.
            gravaArquivo(pasta, nome,
                         QStringLiteral("NOTA FISCAL|") + QString::number(processadas.size()) + QLatin1Char('|') + CR
                             + textoArquivo);
            ui::MessageDlg(QStringLiteral("Arquivo ") + nome + QStringLiteral(" gerado com sucesso!") + CR
                               + QStringLiteral("Salvo em: ") + pasta,
                           ui::mtInformation, ui::TMsgDlgButtons{ui::mbOK});
        }
        destaca(lblGravandoNFe, false);
    }
    Q_NF->Close();

    // 6. the requested notes nothing was produced for
    if (tipoEmissor == 2) {
        auto matriz = std::make_unique<TMnota>();
        int linhas = 0;
        for (const NotaSolicitada& n : solicitadas) {
            // Leaves out the notes that were exported and stops filling when the matrix is full.
            // Rows and columns are used from 1 on, which costs one row: the last usable index is
            // size minus 1.
            if (processadas.contains(n.sequencial) || linhas >= int(matriz->size()) - 1)
                continue;
            ++linhas;
            auto& linha = (*matriz)[std::size_t(linhas)];
            linha[1] = n.sequencial;
            linha[2] = QStringLiteral("Nota: ") + n.numero;
            linha[3] = QStringLiteral("Série: ") + n.serie;
            linha[4] = QStringLiteral("Destinatário: ") + n.destinatario;
            // A reason exists only for refused notes. A row without one is a note that the locate
            // query found but the kind's header query did not return.
            if (motivos.contains(n.sequencial))
                linha[5] = QStringLiteral("Motivo: ") + motivos.value(n.sequencial);
        }
        if (linhas > 0) {
            // This warning replaces the success message when no note was accepted; the list with
            // the details follows it.
            if (processadas.isEmpty())
                ui::MessageDlg(QStringLiteral("Nenhuma nota foi exportada: o arquivo NF-e não foi gerado."),
                               ui::mtWarning, ui::TMsgDlgButtons{ui::mbOK});
            core::Owned<TF_NFe_Msg> mensagem(core::Create<TF_NFe_Msg>(this));
            mensagem->preencher_grid(*matriz, qint16(linhas));
            mensagem->ShowModal();
        }
    }

    // 7.
    Close();

    // 8. the conference print of the notes of key list 2
    if (funcaoEmissor == 1 && imprimeConferencia == 1)
        ImprimeConferencia();

    // 9. the NF-e web application, when the print had notes to show
    if (funcaoEmissor == 1 && tipoEmissor == 1 && imprimeConferencia == 1) {
        // The print may have been left closed or open, so the query is opened only if needed
        // before it is asked whether it has rows.
        if (!Q_Relatorio->Active())
            Q_Relatorio->Open();
        const bool temNotas = !Q_Relatorio->IsEmpty();
        if (temNotas
            && ui::MessageDlg(QStringLiteral("NF-e(s) gerada(s) com sucesso!") + CR + QStringLiteral("Deseja transmití-la(s)?"),
                              ui::mtConfirmation, ui::mbYesNo)
                   == ui::mrYes) {
            if (AbreEndereco)
                AbreEndereco(QUrl(QStringLiteral("http://") + ipNfe + QLatin1Char(':') + portaNfe + QStringLiteral("/norix-nfe/")));
        }
    }

    // 10.
    Q_Relatorio->Close();
    // Emptied after the report query is closed, because that query reads this list through its
    // CHAVE_LISTA parameter.
    U_NORIX::LimpaClausulaIn(2);
}

// Builds the full record text of the note on which Q_NF stands, opening and closing the detail
// queries for it. numeroNFe is passed separately because it may differ from the NNF column.
// textoAdicional is changed in place when the note has references. Throws NotaRecusada if an item
// cannot be written.
QString TF_NFe::montaNota(const TipoNota& tipo, double numeroNFe, QString& textoAdicional)
{
    const QVariant sequencial = Q_NF->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value();
    const db::TDataSet* nf = Q_NF;
    Registros r;

    r.registro(QStringLiteral("A"), Registros::campos(nf, {"VERSAO", "ID"}));
    QStringList b = Registros::campos(nf, {"CUF", "CNF", "NATOP", "INDPAG", "MOD", "SERIE"});
    // The number sits between SERIE and DEMI, which is why the record is put together in three
    // parts instead of one column list.
    b << inteiro(numeroNFe);
    b << Registros::campos(nf, {"DEMI", "DSAIENT", "TPNF", "CMUNFG", "TPIMP", "TPEMIS", "CDV", "TPAMB", "FINNFE",
                                "PROCEMI", "VERPROC"});
    r.registro(QStringLiteral("B"), b);

    if (tipo.consultaReferenciadas) {
        QString titulo;
        etapa(QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s) referenciada(s): "), [&] {
            Q_NF_Referenciadas->Close();
            Q_NF_Referenciadas->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(sequencial);
            Q_NF_Referenciadas->Open();
        });
        for (Q_NF_Referenciadas->First(); !Q_NF_Referenciadas->Eof(); Q_NF_Referenciadas->Next()) {
            const db::TDataSet* ref = Q_NF_Referenciadas;
            // The heading depends on the type of the first reference and is set before any remark
            // is appended, so it stands once in front of them all. For kind DE it exists only when
            // that type is C.
            if (Q_NF_Referenciadas->RecNo() == 1) {
                const QString tipoRef = texto(ref, "TIPO");
                if (tipo.tpnf == QLatin1String("DS"))
                    titulo = QStringLiteral("Entrada devolução referente a:");
                else if (tipo.tpnf == QLatin1String("A") && tipoRef == QLatin1String("D"))
                    titulo = QStringLiteral("Saída devolução referente a:");
                else if (tipoRef == QLatin1String("C"))
                    titulo = QStringLiteral("Nota Complementar referente a:");
            }
            // For these two kinds the remark of each reference is added to the same string, so
            // several references form one sentence after the heading.
            if (tipo.tpnf == QLatin1String("DS") || tipo.tpnf == QLatin1String("A"))
                titulo += texto(ref, "OBSERVACAO");
            // A reference with an electronic key is identified by that key alone; without one, B14
            // identifies it by state, period, issuer, model, series and number.
            if (!texto(ref, "REFNFE").trimmed().isEmpty())
                r.registro(QStringLiteral("B13"), Registros::campos(ref, {"REFNFE"}));
            else
                r.registro(QStringLiteral("B14"), Registros::campos(ref, {"CUF", "AAMM", "CNPJ", "MOD", "SERIE", "NNF"}));
        }
        // The text is trimmed and cut again because the heading and remarks can push it over the
        // limit. ABC with the heading X gives ABC X; an empty heading leaves just the trimmed
        // text.
        if (!Q_NF_Referenciadas->IsEmpty())
            textoAdicional = (textoAdicional.trimmed() + QLatin1Char(' ') + titulo.trimmed()).trimmed().left(tamanhoTextoAdicional);
        Q_NF_Referenciadas->Close();
    }

    r.registro(QStringLiteral("C"), Registros::campos(nf, {"XNOME", "XFANT", "IE", "IEST", "IM", "CNAE"}));
    r.registro(QStringLiteral("C02"), Registros::campos(nf, {"CNPJ"}));
    r.registro(QStringLiteral("C05"), Registros::campos(nf, {"XLGR", "NRO", "XCPL", "XBAIRRO", "CMUN", "XMUN", "UF", "CEP",
                                                             "CPAIS", "XPAIS", "FONE"}));
    r.registro(QStringLiteral("E"), Registros::campos(nf, {"XNOMEDEST", "IEDEST", "ISUF"}));
    // The query decides the suffix of this record, so the document column can be written under the
    // identifier that suits the recipient.
    r.registro(QLatin1Char('E') + texto(nf, "TAG_E02_03"), Registros::campos(nf, {"CNPJDEST"}));
    r.registro(QStringLiteral("E05"), Registros::campos(nf, {"XLGRDEST", "NRODEST", "XCPLDEST", "XBAIRRODEST", "CMUNDEST",
                                                             "XMUNDEST", "UFDEST", "CEPDEST", "CPAISDEST", "XPAISDEST",
                                                             "FONEDEST"}));
    // The delivery address is written only for sales invoices that name a delivery place;
    // otherwise the record is absent, not empty.
    if (tipo.tpnf == QLatin1String("F") && !texto(nf, "SEQUENCIAL_LOCAL_ENTREGA").isEmpty())
        r.registro(QStringLiteral("G"), Registros::campos(nf, {"CNPJENTR", "XLGRENTR", "NROENTR", "XCPLENTR",
                                                               "XBAIRROENTR", "CMUNENTR", "XMUNENTR", "UFENTR"}));

    etapa(QStringLiteral(" - Erro ao selecionar os dados do(s) item(ns) da nota: "), [&] {
        Q_NFItem->Close();
        Q_NFItem->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(sequencial);
        Q_NFItem->Open();
    });
    // Uses a plain try instead of etapa, which would turn the refusal into a general failure and
    // end the export for all notes.
    try {
        for (Q_NFItem->First(); !Q_NFItem->Eof(); Q_NFItem->Next())
            montaItem(r, Q_NFItem);
    } catch (const NotaRecusada& recusa) {
        // Read before the query is closed, while it still stands on the item that failed. The new
        // exception keeps the type, so gerarNFe still recognises it, and adds the item number to
        // the reason.
        const QString item = texto(Q_NFItem, "NITEM");
        Q_NFItem->Close();
        throw NotaRecusada(recusa.message() + QStringLiteral(" (item ") + item + QLatin1Char(')'));
    }
    Q_NFItem->Close();

    r.registro(QStringLiteral("W"));
    r.registro(QStringLiteral("W02"), Registros::campos(nf, {"VBC_ICMS", "VICMS", "VBCST_ICMS", "VST", "VPROD", "VFRETE",
                                                             "VSEG", "VDESC", "VII", "VIPI", "VPIS", "VCOFINS", "VOUTRO",
                                                             "VNF"}));
    r.registro(QStringLiteral("X"), Registros::campos(nf, {"MODFRETE"}));
    QStringList x03 = Registros::campos(nf, {"XNOME_TRANS", "IE_TRANS", "XENDER_TRANS", "UF_TRANS", "XMUN_TRANS"});
    // Position 1 is IE_TRANS in the list above; changing the order of that list means changing
    // this index too.
    x03[1] = inscricaoEstadual(x03[1]);
    r.registro(QStringLiteral("X03"), x03);
    r.registroPronto(texto(nf, "CPF_CNPJ_TRANS"));
    r.registro(QStringLiteral("X18"), Registros::campos(nf, {"PLACA", "UF_PLACA", "RNTC"}));
    r.registro(QStringLiteral("X26"), Registros::campos(nf, {"QVOL", "ESP", "MARCA", "NVOL", "PESOL", "PESOB"}));
    if (tipo.tpnf == QLatin1String("F"))
        r.registro(QStringLiteral("X33"), Registros::campos(nf, {"NLACRE"}));
    if (tipo.tpnf == QLatin1String("F") || tipo.tpnf == QLatin1String("A")) {
        etapa(QStringLiteral(" - Erro ao selecionar as informações do(s) título(s): "), [&] {
            Q_Titulo->Close();
            // Passed as text, in the same form in which the number was written to record B.
            Q_Titulo->ParamByName(QStringLiteral("NFAT"))->SetValue(inteiro(numeroNFe));
            Q_Titulo->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(sequencial);
            Q_Titulo->Open();
        });
        r.registro(QStringLiteral("Y"));
        // Without instalments the record still needs its four positions, so four empty fields give
        // Y02 followed by five bars. The loop after it then adds no Y07.
        r.registro(QStringLiteral("Y02"), Q_Titulo->IsEmpty() ? QStringList{QString(), QString(), QString(), QString()}
                                                              : Registros::campos(Q_Titulo, {"NFAT", "VORIG", "VDESC", "VLIQ"}));
        for (Q_Titulo->First(); !Q_Titulo->Eof(); Q_Titulo->Next())
            r.registro(QStringLiteral("Y07"), Registros::campos(Q_Titulo, {"NDUP", "DVENC", "VDUP"}));
        Q_Titulo->Close();
    }
    const QString sif =
        tipo.tpnf == QLatin1String("F") ? sentencaSif(nf->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()) : QString();
    // The three parts form one field and are joined without anything between them; the inspection
    // sentence already ends in a blank for that reason. Line breaks in them are turned into blanks
    // by the record writer.
    r.registro(QStringLiteral("Z"), {texto(nf, "INFADFISCO"), sif + texto(nf, "INFCPL") + textoAdicional});
    return r.texto();
}

// The extra text of the additional information: the kind's remarks, then for a cattle purchase
// the total of the producers' notes and their instalments.
QString TF_NFe::textoAdicional(const QString& tpnf, const QVariant& sequencial)
{
    QString adicional;
    // The return statements inside leave only this function object, so the text gathered up to
    // that point is still returned.
    etapa(QStringLiteral(" - Erro ao selecionar as informações adicionais da nota: "), [&] {
        Q_infCpl->Close();
        atribui(Q_infCpl, QStringLiteral("SEQUENCIAL_NOTA"), sequencial);
        atribui(Q_infCpl, QStringLiteral("CODIGO_EMPRESA"), U_NORIX::EmpresaAtual());
        atribui(Q_infCpl, QStringLiteral("TPNF"), tpnf);
        Q_infCpl->Open();
        // Each remark is followed by a blank so that the rows do not run into each other;
        // montaNota trims the end if it adds references.
        for (Q_infCpl->First(); !Q_infCpl->Eof(); Q_infCpl->Next())
            adicional += texto(Q_infCpl, "OBSERVACAO") + QLatin1Char(' ');
        Q_infCpl->Close();
        // Only kind FE goes on to the producers' total and its instalments.
        if (tpnf != QLatin1String("FE"))
            return;
        Q_TotalNFP->Close();
        Q_TotalNFP->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(sequencial);
        Q_TotalNFP->Open();
        if (Q_TotalNFP->IsEmpty())
            return;
        adicional += texto(Q_TotalNFP, "OBSERVACAO");
        // Copied before the query is closed, because the instalments are looked up with it
        // afterwards.
        const QVariant acerto = Q_TotalNFP->FieldByName(QStringLiteral("ID_ACERTO"))->Value();
        Q_TotalNFP->Close();
        Q_NPR->Close();
        Q_NPR->ParamByName(QStringLiteral("ID_ACERTO"))->SetValue(acerto);
        Q_NPR->Open();
        if (!Q_NPR->IsEmpty()) {
            adicional += QStringLiteral(" Desdobramento da(s) NPR(s).:");
            for (Q_NPR->First(); !Q_NPR->Eof(); Q_NPR->Next())
                adicional += texto(Q_NPR, "OBSERVACAO");
        }
        Q_NPR->Close();
    });
    return adicional;
}

// The federal inspection sentence of a sales invoice of the issuer `codigoEmpresa`: the setting
// lists the companies that get it, separated by ";", each optionally followed by "=" and the
// producer name to print instead of the company's registered name; only a company with its
// inspection number (SIF) gets the sentence.
QString TF_NFe::sentencaSif(const QVariant& codigoEmpresa) const
{
    const QString empresa = QString::number(codigoEmpresa.toInt());
    QString produtor;
    bool listada = false;
    for (const QString& entrada : U_NORIX::LeConfiguracao(QStringLiteral("EMPRESAS_SIF_NFE")).toString().split(u';')) {
        // The code is compared as a whole after trimming, so 1 does not match 12. With the setting
        // 1;3=ABC, company 1 gets its registered name and company 3 gets ABC.
        if (entrada.section(u'=', 0, 0).trimmed() == empresa) {
            listada = true;
            // Takes everything after the first equals sign, so the name may contain another one.
            // The loop does not stop at a match: if a company is listed twice, the later entry
            // decides.
            produtor = entrada.section(u'=', 1).trimmed();
        }
    }
    if (!listada)
        return {};
    core::Owned<db::TQuery> q(novaQuery(nullptr, QStringLiteral("Q_Sif"), nfe_sql::EmpresaSif));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(codigoEmpresa);
    q->Open();
    const QString sif = q->IsEmpty() ? QString() : texto(q.get(), "SIF").trimmed();
    // Without an inspection number there is no sentence, even for a listed company; this also
    // covers a company the query does not find.
    if (sif.isEmpty())
        return {};
    if (produtor.isEmpty())
        produtor = texto(q.get(), "RAZAO_SOCIAL").trimmed();
    // Producer ABC with number 123 gives MERCADORIA PRODUZIDA POR ABC SIF 123. and a blank, ready
    // for the text that follows.
    return QStringLiteral("MERCADORIA PRODUZIDA POR ") + produtor + QStringLiteral(" SIF ") + sif + QStringLiteral(". ");
}

void TF_NFe::gravaTextoNota(const TipoNota& tipo, const QVariant& sequencial, const QString& texto)
{
    etapa(QStringLiteral(" - Erro ao registro de log: "), [&] {
        // The block depends on the kind, as outgoing and incoming notes are stored by different
        // statements; a query is made for each note and released afterwards.
        core::Owned<db::TQuery> bloco(novaQuery(nullptr, QStringLiteral("Q_GravaTexto"), tipo.gravaTexto));
        bloco->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(sequencial);
        // Set as a memo because the text of a note grows with its items and can exceed what an
        // ordinary string parameter takes.
        bloco->ParamByName(QStringLiteral("NFE"))->SetAsMemo(texto);
        bloco->ExecSQL();
    });
}

// Writes the file directly under its final name, replacing one that already exists. Each failure
// ends in a single exception that names the file and the folder.
void TF_NFe::gravaArquivo(const QString& pasta, const QString& nome, const QString& conteudo)
{
    // The file goes out in the Windows ANSI code page; after TiraAcentos it is plain Latin-1.
    const QByteArray bytes = conteudo.toLatin1();
    QFile arquivo(QDir(pasta).filePath(nome));
    QString erro;
    // Tested before opening, since an empty folder would make the path relative and put the file
    // in the program's current directory.
    if (pasta.trimmed().isEmpty())
        erro = QStringLiteral("Pasta de destino não informada.");
    else if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        erro = arquivo.errorString();
    else if (arquivo.write(bytes) != bytes.size() || !arquivo.flush())
        erro = arquivo.errorString();
    if (arquivo.isOpen())
        arquivo.close();
    // Closing can still report an error that the earlier calls did not, so the state is checked
    // once more, without overwriting a message already found.
    if (erro.isEmpty() && arquivo.error() != QFileDevice::NoError)
        erro = arquivo.errorString();
    if (!erro.isEmpty())
        throw core::Exception(QStringLiteral(" - Erro ao salvar o arquivo: ") + nome + CR + QStringLiteral("Verifique se o caminho ")
                              + pasta + QStringLiteral(" está acessível.") + CR + erro);
}
