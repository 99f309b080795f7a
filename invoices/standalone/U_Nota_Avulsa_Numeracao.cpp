// Species, series and number of a stand-alone invoice from its order category: with fiscal
// validity they follow the company's NF-e settings, its sales parameters and the billing method;
// without it, the category's own species and series. The methods change only the current row of
// Q_Nota_Saida; the number is taken for good when the invoice is saved.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"

using namespace U_NORIX;

namespace {

// A number that ends in six zeros is not given: the next one is.
double PulaSeisZeros(double numero)
{
    // More than six digits are required, so 0 passes unchanged, while 1000000 becomes 1000001 and
    // 999999 stays as it is.
    const QString texto = QString::number(qint64(numero));
    if (texto.size() > 6 && texto.right(6).toLongLong() == 0)
        return numero + 1;
    return numero;
}

// Decides which stored invoices count towards the highest number. The callers fill it by position,
// so changing the order of the fields changes what they ask for.
struct TFiltroNumero {
    QVariant especie;          // compared without case; invalid: not compared
    bool comparaSerie = true;
    QVariant serie;
    bool filtraEntradas = true; // the incoming invoices with the same species and series only
};

// Takes the higher of the last outgoing and last incoming number of the company and adds one: with
// 120 sent and 125 received, the result is 126. With no invoice matching, the nvl makes it 1.
// Nothing is reserved here, so two callers can get the same number.
double Proximo(const QVariant& empresa, const TFiltroNumero& f)
{
    QString saida = QStringLiteral("SELECT MAX(NOTA_SAIDA) NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = :EMPRESA");
    QString entrada = QStringLiteral("SELECT MAX(NOTA_ENTRADA) FROM NORIX_MAT.NOTA_ENTRADA "
                                     "WHERE CODIGO_EMPRESA = :EMPRESA AND ORIGEM IN ('D','F')");
    const QString especie = QStringLiteral(" AND UPPER(ESPECIE) = UPPER(:ESPECIE)");
    const QString serie = QStringLiteral(" AND SERIE = :SERIE");
    if (f.especie.isValid()) {
        saida += especie;
        if (f.filtraEntradas)
            entrada += especie;
    }
    if (f.comparaSerie) {
        saida += serie;
        if (f.filtraEntradas)
            entrada += serie;
    }
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ProximoNumero"),
                                        QStringLiteral("SELECT /*PRG #4486*/ nvl(MAX(nota_saida),0) + 1 FROM (")
                                            + saida + QStringLiteral(" UNION ") + entrada + QStringLiteral(")")));
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    // The parameter is in the text only when its condition was added above, so it is set under the
    // same test.
    if (f.especie.isValid())
        q->ParamByName(QStringLiteral("ESPECIE"))->SetValue(f.especie);
    if (f.comparaSerie)
        q->ParamByName(QStringLiteral("SERIE"))->SetValue(f.serie);
    q->Open();
    // An aggregate without GROUP BY gives one row even over empty tables, so no test for an empty
    // result is needed.
    return PulaSeisZeros(q->Fields(0)->AsFloat());
}

} // namespace

// A species that is not set is passed as a null string, which is still a valid QVariant. The
// species condition therefore stays in the query; an invalid value would drop it and count the
// invoices of other species too.
double TF_Nota_Avulsa::ProximoNumero(const QVariant& empresa, const QVariant& especie, const QVariant& serie,
                                     bool comparaSerie)
{
    return Proximo(empresa, {especie.isValid() ? especie : QVariant(QString()), comparaSerie, serie, true});
}

// The first case that applies settles the number and returns: the category's own series, NF-e,
// billing by METODO_A or METODO_I, controlled numbering, and last the plain NF sequence. Species
// and series set early on can be replaced by a later case, so the order of the blocks matters.
void TF_Nota_Avulsa::ValidarCategoria_ComValidacao()
{
    TF_Nota_Avulsa_Detalhe* d = Detalhe;
    const auto campo = [&](const char* c) { return Q_Nota_Saida->FieldByName(QLatin1String(c)); };
    const auto parametro = [&](const char* c) { return Q_Parametros->FieldByName(QLatin1String(c)); };
    const QVariant empresa = EmpresaSelecionada();
    const bool servico = d->NOTA_SERVICO_ELETRONICA == 1;

    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    Q_Parametros->Open();
    // Closes the number query on whichever return is taken below. It only borrows the pointer.
    struct Fecha {
        db::TQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{Q_NumeroNFe};
    // The query is reopened for another document type by closing it, setting its three parameters
    // and opening it again; the results of the earlier type are gone after that.
    const auto abreNumeroNFe = [&](const QString& tipo) {
        Q_NumeroNFe->Close();
        Q_NumeroNFe->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        Q_NumeroNFe->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->SetValue(
            campo("SEQUENCIAL_CATEGORIA_PEDIDO")->Value());
        Q_NumeroNFe->ParamByName(QStringLiteral("TIPO"))->SetValue(tipo);
        Q_NumeroNFe->Open();
    };
    abreNumeroNFe(QStringLiteral("NS"));
    // A category with its own series takes species, series and number from this one row, and none
    // of the company settings below are looked at. Service invoices do not take this path.
    if (!servico && !Q_NumeroNFe->IsEmpty()
        && Q_NumeroNFe->FieldByName(QStringLiteral("UTILIZA_SERIE_ESPECIFICA"))->AsInteger() == 1) {
        campo("ESPECIE")->SetValue(Q_NumeroNFe->FieldByName(QStringLiteral("ESPECIE_ESPECIFICA"))->Value());
        campo("SERIE")->SetValue(Q_NumeroNFe->FieldByName(QStringLiteral("SERIE_ESPECIFICA"))->Value());
        campo("NOTA_SAIDA")->SetValue(Q_NumeroNFe->FieldByName(QStringLiteral("NUMERO_NOTA"))->Value());
        return;
    }

    campo("ESPECIE")->SetValue(parametro(servico ? "ESPECIE_NFSE" : "ESPECIE")->Value());

    const QString ramo = RamoAtividadeEmpresa(empresa.toDouble());
    const QString calculo = LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString().trimmed();
    const bool ramoFrigorifico = ramo == QLatin1String("FRIG") || ramo == QLatin1String("SOAP");
    // With another line of business and no billing method, the sales parameters give the series
    // here when NF-e is off, or when it is on with tipo_ambiente 2. A missing series stops the
    // numbering, except for a service invoice.
    if (ramoFrigorifico || (calculo.isEmpty() && (utiliza_nfe == 0 || (utiliza_nfe == 1 && tipo_ambiente == 2)))) {
        if (parametro("SERIE")->IsNull() && !servico) {
            ui::MessageDlg(QStringLiteral("É necessário informar a Série no Cadastro de Parâmetros de Vendas, na aba "
                                          "Faturamento, para a empresa ")
                               + empresa.toString() + QStringLiteral("."),
                           ui::mtError, {ui::mbOK});
            core::Abort();
        }
        campo("SERIE")->SetValue(parametro("SERIE")->Value());
    }

    if (utiliza_nfe == 1) {
        // A service invoice is tested first, so it uses NFS even if the rural producer flag is
        // also 1. No row leaves the number null.
        abreNumeroNFe(servico ? QStringLiteral("NFS") : d->NFE_PRODUTOR_RURAL == 1 ? QStringLiteral("NSP") : QStringLiteral("NS"));
        campo("NOTA_SAIDA")->SetValue(Q_NumeroNFe->IsEmpty() ? QVariant()
                                                             : Q_NumeroNFe->FieldByName(QStringLiteral("NUMERO_NOTA"))->Value());
        campo("SERIE")->SetValue(parametro(servico ? "SERIE_NFSE" : "SERIE")->Value());
        return;
    }
    if (calculo == QLatin1String("METODO_A") || calculo == QLatin1String("METODO_I")) {
        // The number is the invoice's own key, which the insert event has already filled.
        campo("NOTA_SAIDA")->SetValue(campo("SEQUENCIAL_NOTA_SAIDA")->Value());
        return;
    }
    if (parametro("CONTROLA_NUMERACAO_NOTA")->AsInteger() != 0) {
        // Species and series of the row are set to the same parameters that filtered the search,
        // so the number belongs to the sequence it is saved under. This also replaces the service
        // species set above.
        campo("NOTA_SAIDA")->SetValue(Proximo(empresa, {parametro("ESPECIE")->Value(), true, parametro("SERIE")->Value(), true}));
        campo("ESPECIE")->SetValue(parametro("ESPECIE")->Value());
        campo("SERIE")->SetValue(parametro("SERIE")->Value());
        return;
    }
    // Here the incoming invoices count whatever their species or series: with 50 as the last NF
    // sent and 900 as the last received, the next is 901. The series narrows the outgoing side
    // only for FRIG, SOAP or an empty billing method.
    campo("NOTA_SAIDA")->SetValue(Proximo(
        empresa, {QStringLiteral("NF"), ramoFrigorifico || calculo.isEmpty(), parametro("SERIE")->Value(), false}));
}

// The category's species and series go both to the row and to the search for the number, so the
// two agree. If the category is not found, both are set to null.
void TF_Nota_Avulsa::ValidarCategoria_SemValidacao()
{
    const auto campo = [&](const char* c) { return Q_Nota_Saida->FieldByName(QLatin1String(c)); };
    const auto categoria = BuscaRegistroCampos(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("ESPECIE, SERIE"),
                                               QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(),
                                               campo("SEQUENCIAL_CATEGORIA_PEDIDO")->Value());
    const QVariant especie = categoria ? categoria->ParamByName(QStringLiteral("ESPECIE"))->Value() : QVariant();
    const QVariant serie = categoria ? categoria->ParamByName(QStringLiteral("SERIE"))->Value() : QVariant();
    campo("ESPECIE")->SetValue(especie);
    campo("SERIE")->SetValue(serie);
    campo("NOTA_SAIDA")->SetValue(ProximoNumero(EmpresaSelecionada(), especie, serie));
}
