#include "boletos/gbTituloJson.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>

namespace boletos {

namespace {

const QStringList nomesOcorrencia = {
    "toRemessaRegistrar", "toRemessaBaixar", "toRemessaDebitarEmConta", "toRemessaConcederAbatimento",
    "toRemessaCancelarAbatimento", "toRemessaConcederDesconto", "toRemessaCancelarDesconto",
    "toRemessaAlterarVencimento", "toRemessaProtestar", "toRemessaCancelarInstrucaoProtesto",
    "toRemessaDispensarJuros", "toRemessaAlterarNomeEnderecoSacado", "toRemessaAlterarNumeroControle",
    "toRemessaOutrasOcorrencias", "toRetornoRegistroConfirmado", "toRetornoRegistroRecusado",
    "toRetornoComandoRecusado", "toRetornoLiquidado", "toRetornoLiquidadoEmCartorio",
    "toRetornoLiquidadoParcialmente", "toRetornoLiquidadoSaldoRestante", "toRetornoLiquidadoSemRegistro",
    "toRetornoLiquidadoPorConta", "toRetornoBaixaSolicitada", "toRetornoBaixado", "toRetornoBaixadoPorDevolucao",
    "toRetornoBaixadoFrancoPagamento", "toRetornoBaixaPorProtesto", "toRetornoRecebimentoInstrucaoBaixar",
    "toRetornoBaixaOuLiquidacaoEstornada", "toRetornoTituloEmSer",
    "toRetornoRecebimentoInstrucaoConcederAbatimento", "toRetornoAbatimentoConcedido",
    "toRetornoRecebimentoInstrucaoCancelarAbatimento", "toRetornoAbatimentoCancelado",
    "toRetornoRecebimentoInstrucaoConcederDesconto", "toRetornoDescontoConcedido",
    "toRetornoRecebimentoInstrucaoCancelarDesconto", "toRetornoDescontoCancelado",
    "toRetornoRecebimentoInstrucaoAlterarDados", "toRetornoDadosAlterados",
    "toRetornoRecebimentoInstrucaoAlterarVencimento", "toRetornoVencimentoAlterado",
    "toRetornoAlteracaoDadosNovaEntrada", "toRetornoAlteracaoDadosBaixa", "toRetornoRecebimentoInstrucaoProtestar",
    "toRetornoProtestado", "toRetornoRecebimentoInstrucaoSustarProtesto", "toRetornoProtestoSustado",
    "toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente", "toRetornoDebitoEmConta",
    "toRetornoRecebimentoInstrucaoAlterarNomeSacado", "toRetornoNomeSacadoAlterado",
    "toRetornoRecebimentoInstrucaoAlterarEnderecoSacado", "toRetornoEnderecoSacadoAlterado",
    "toRetornoEncaminhadoACartorio", "toRetornoRetiradoDeCartorio", "toRetornoRecebimentoInstrucaoDispensarJuros",
    "toRetornoJurosDispensados", "toRetornoManutencaoTituloVencido", "toRetornoRecebimentoInstrucaoAlterarTipoCobranca",
    "toRetornoTipoCobrancaAlterado", "toRetornoDespesasProtesto", "toRetornoDespesasSustacaoProtesto",
    "toRetornoDebitoCustasAntecipadas", "toRetornoCustasCartorioDistribuidor", "toRetornoCustasEdital",
    "toRetornoProtestoOuSustacaoEstornado", "toRetornoDebitoTarifas", "toRetornoAcertoDepositaria",
    "toRetornoOutrasOcorrencias"};

const QStringList nomesEspecie = {
    "edAluguel", "edApoliceSeguro", "edCheque", "edContrato", "edContribuicaoConfederativa", "edCosseguros",
    "edDividaAtivaEstado", "edDividaAtivaMunicipio", "edDividaAtivaUniao", "edDuplicataMercantil",
    "edDuplicataMercantialIndicacao", "edDuplicataRural", "edDuplicataServico", "edDuplicataServicoIndicacao",
    "edFatura", "edLetraCambio", "edMensalidadeEscolar", "edNotaCreditoComercial", "edNotaCreditoExportacao",
    "edNotaCreditoIndustrial", "edNotaCreditoRural", "edNotaDebito", "edNotaPromissoria", "edNotaPromissoriaRural",
    "edNotaSeguro", "edOutros", "edParcelaConsorcio", "edRecibo", "edTriplicataMercantil", "edTriplicataServico",
    "edWarrant"};
const QStringList nomesInscricao = {"tiPessoaFisica", "tiPessoaJuridica", "tiOutro"};
const QStringList nomesAceite = {"adSim", "adNao"};
const QStringList nomesComprovante = {"aSim", "aNao"};
const QStringList nomesFicha = {"tSim", "tNao"};
const QStringList nomesEmissao = {"ebBancoEmite", "ebClienteEmite", "ebBancoReemite", "ebBancoNaoReemite"};

struct Erro {
    QString texto;
};

[[noreturn]] void falha(const QString& campo, const QString& motivo) { throw Erro{campo + QStringLiteral(": ") + motivo}; }

QString texto(const QJsonObject& o, const QString& nome, const QString& caminho, const QString& atual)
{
    if (!o.contains(nome))
        return atual;
    const QJsonValue v = o.value(nome);
    if (v.isString())
        return v.toString();
    if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())) && std::abs(v.toDouble()) < 1e15)
        return QString::number(qint64(v.toDouble()));
    if (v.isNull())
        return QString();
    falha(caminho + nome, QStringLiteral("esperado um texto"));
}

int inteiro(const QJsonObject& o, const QString& nome, const QString& caminho, int atual)
{
    if (!o.contains(nome))
        return atual;
    const QJsonValue v = o.value(nome);
    bool ok = false;
    const int n = v.isString() ? v.toString().toInt(&ok) : v.toInt(INT_MIN);
    if (v.isDouble() && n != INT_MIN && double(n) == v.toDouble())
        return n;
    if (ok)
        return n;
    falha(caminho + nome, QStringLiteral("esperado um número inteiro"));
}

template <class E> E enumeracao(const QJsonObject& o, const QString& nome, const QString& caminho, const QStringList& nomes, E atual)
{
    if (!o.contains(nome))
        return atual;
    const QString v = o.value(nome).toString();
    const int i = nomes.indexOf(v);
    if (i < 0)
        falha(caminho + nome, QStringLiteral("valor desconhecido \"%1\"").arg(v));
    return E(i);
}

core::TDateTime data(const QJsonObject& o, const QString& nome, const QString& caminho, core::TDateTime atual)
{
    if (!o.contains(nome))
        return atual;
    const QString v = o.value(nome).toString().trimmed();
    if (v.isEmpty())
        return {};
    QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        falha(caminho + nome, QStringLiteral("data inválida \"%1\" (use aaaa-mm-dd ou dd/mm/aaaa)").arg(v));
    return core::TDateTime::fromDate(d.year(), d.month(), d.day());
}

Currency valor(const QJsonObject& o, const QString& nome, const QString& caminho, Currency atual)
{
    if (!o.contains(nome))
        return atual;
    const QJsonValue v = o.value(nome);
    Currency c;
    // Amounts come as decimal texts so that no binary fraction ever touches them.
    if (!v.isString() || !Currency::TryParse(v.toString(), c))
        falha(caminho + nome, QStringLiteral("valor inválido %1 (use um texto como \"1520.37\")")
                                  .arg(QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    return c;
}

QJsonObject objeto(const QJsonObject& o, const QString& nome, const QString& caminho)
{
    if (!o.contains(nome))
        return {};
    if (!o.value(nome).isObject())
        falha(caminho + nome, QStringLiteral("esperado um objeto"));
    return o.value(nome).toObject();
}

void lerEndereco(const QJsonObject& o, const QString& c, TgbEndereco& e)
{
    for (auto [nome, campo] : std::initializer_list<std::pair<const char*, QString TgbEndereco::*>>{
             {"Rua", &TgbEndereco::Rua}, {"Numero", &TgbEndereco::Numero}, {"Complemento", &TgbEndereco::Complemento},
             {"Bairro", &TgbEndereco::Bairro}, {"Cidade", &TgbEndereco::Cidade}, {"Estado", &TgbEndereco::Estado},
             {"CEP", &TgbEndereco::CEP}, {"EMail", &TgbEndereco::EMail}})
        e.*campo = texto(o, QLatin1String(nome), c, e.*campo);
}

const std::initializer_list<std::pair<const char*, QString TgbContaBancaria::*>> camposConta = {
    {"CodigoAgencia", &TgbContaBancaria::CodigoAgencia}, {"DigitoAgencia", &TgbContaBancaria::DigitoAgencia},
    {"PostoAgencia", &TgbContaBancaria::PostoAgencia}, {"NumeroConta", &TgbContaBancaria::NumeroConta},
    {"DigitoConta", &TgbContaBancaria::DigitoConta}, {"BancoCorrespondente", &TgbContaBancaria::BancoCorrespondente},
    {"CodigoAgenciaCorrespondente", &TgbContaBancaria::CodigoAgenciaCorrespondente},
    {"DigitoAgenciaCorrespondente", &TgbContaBancaria::DigitoAgenciaCorrespondente},
    {"NumeroContaCorrespondente", &TgbContaBancaria::NumeroContaCorrespondente},
    {"DigitoContaCorrespondente", &TgbContaBancaria::DigitoContaCorrespondente}, {"CIP", &TgbContaBancaria::CIP},
    {"NomeCliente", &TgbContaBancaria::NomeCliente}, {"TipoConta", &TgbContaBancaria::TipoConta},
    {"UsoBanco", &TgbContaBancaria::UsoBanco}, {"TipoContrato", &TgbContaBancaria::TipoContrato},
    {"NumeroContrato", &TgbContaBancaria::NumeroContrato}, {"DigitoContrato", &TgbContaBancaria::DigitoContrato},
    {"BoletoResponsabilidade", &TgbContaBancaria::BoletoResponsabilidade}};

void lerConta(const QJsonObject& o, const QString& c, TgbContaBancaria& conta)
{
    if (o.contains(QLatin1String("Banco")))
        conta.Banco.SetCodigo(texto(o, QStringLiteral("Banco"), c, QString()));
    for (auto [nome, campo] : camposConta)
        conta.*campo = texto(o, QLatin1String(nome), c, conta.*campo);
    conta.ImprimirDigitoBoleto = inteiro(o, QStringLiteral("ImprimirDigitoBoleto"), c, conta.ImprimirDigitoBoleto);
    conta.NossoNumeroRegraPadrao = inteiro(o, QStringLiteral("NossoNumeroRegraPadrao"), c, conta.NossoNumeroRegraPadrao);
}

void lerPessoa(const QJsonObject& o, const QString& c, TgbPessoa& p)
{
    p.TipoInscricao = enumeracao(o, QStringLiteral("TipoInscricao"), c, nomesInscricao, p.TipoInscricao);
    p.NumeroCPFCGC = texto(o, QStringLiteral("NumeroCPFCGC"), c, p.NumeroCPFCGC);
    p.Nome = texto(o, QStringLiteral("Nome"), c, p.Nome);
    p.EnderecoCedente = texto(o, QStringLiteral("EnderecoCedente"), c, p.EnderecoCedente);
    p.RazaoSocial = texto(o, QStringLiteral("RazaoSocial"), c, p.RazaoSocial);
    lerEndereco(objeto(o, QStringLiteral("Endereco"), c), c + QStringLiteral("Endereco."), p.Endereco);
    lerConta(objeto(o, QStringLiteral("ContaBancaria"), c), c + QStringLiteral("ContaBancaria."), p.ContaBancaria);
}

const std::initializer_list<std::pair<const char*, QString TgbCedente::*>> camposCedente = {
    {"CodigoConvenio", &TgbCedente::CodigoConvenio}, {"IdentificacaoEmpresa", &TgbCedente::IdentificacaoEmpresa},
    {"CodigoEmpresaBanco", &TgbCedente::CodigoEmpresaBanco}, {"CodigoCedente", &TgbCedente::CodigoCedente},
    {"DigitoCodigoCedente", &TgbCedente::DigitoCodigoCedente},
    {"LinhaDigitavelRecibPagador", &TgbCedente::LinhaDigitavelRecibPagador}};

const std::initializer_list<std::pair<const char*, QString TgbTitulo::*>> camposTexto = {
    {"OcorrenciaOriginal", &TgbTitulo::OcorrenciaOriginal}, {"MotivoRejeicaoComando", &TgbTitulo::MotivoRejeicaoComando},
    {"LocalPagamento", &TgbTitulo::LocalPagamento}, {"SeuNumero", &TgbTitulo::SeuNumero},
    {"NossoNumero", &TgbTitulo::NossoNumero}, {"NumeroDocumento", &TgbTitulo::NumeroDocumento},
    {"Carteira", &TgbTitulo::Carteira}, {"Parcela", &TgbTitulo::Parcela}, {"DataJuliana", &TgbTitulo::DataJuliana}};

const std::initializer_list<std::pair<const char*, core::TDateTime TgbTitulo::*>> camposData = {
    {"DataProcessamento", &TgbTitulo::DataProcessamento}, {"DataDocumento", &TgbTitulo::DataDocumento},
    {"DataVencimento", &TgbTitulo::DataVencimento}, {"DataOcorrencia", &TgbTitulo::DataOcorrencia},
    {"DataCredito", &TgbTitulo::DataCredito}, {"DataAbatimento", &TgbTitulo::DataAbatimento},
    {"DataDesconto", &TgbTitulo::DataDesconto}, {"DataMoraJuros", &TgbTitulo::DataMoraJuros},
    {"DataProtesto", &TgbTitulo::DataProtesto}, {"DataBaixa", &TgbTitulo::DataBaixa}};

const std::initializer_list<std::pair<const char*, Currency TgbTitulo::*>> camposValor = {
    {"ValorDocumento", &TgbTitulo::ValorDocumento}, {"ValorDespesaCobranca", &TgbTitulo::ValorDespesaCobranca},
    {"ValorAbatimento", &TgbTitulo::ValorAbatimento}, {"ValorDesconto", &TgbTitulo::ValorDesconto},
    {"ValorMoraJuros", &TgbTitulo::ValorMoraJuros}, {"ValorIOF", &TgbTitulo::ValorIOF},
    {"ValorOutrasDespesas", &TgbTitulo::ValorOutrasDespesas}, {"ValorOutrosCreditos", &TgbTitulo::ValorOutrosCreditos},
    {"DescontoAbatimento", &TgbTitulo::DescontoAbatimento}, {"ValorCobrado", &TgbTitulo::ValorCobrado}};

QString dataJson(core::TDateTime d) { return d.value == 0 ? QString() : d.date().toString(QStringLiteral("yyyy-MM-dd")); }

QString valorJson(Currency c)
{
    const std::int64_t raw = c.Raw(), abs = raw < 0 ? -raw : raw;
    QString frac = QStringLiteral("%1").arg(abs % 10000, 4, 10, QLatin1Char('0'));
    while (frac.size() > 2 && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    return (raw < 0 ? QStringLiteral("-") : QString()) + QString::number(abs / 10000) + QLatin1Char('.') + frac;
}

QJsonObject pessoaJson(const TgbPessoa& p)
{
    QJsonObject o{{"TipoInscricao", nomesInscricao[p.TipoInscricao]}, {"NumeroCPFCGC", p.NumeroCPFCGC}, {"Nome", p.Nome}};
    QJsonObject conta;
    if (!p.ContaBancaria.Banco.Codigo().isEmpty())
        conta.insert(QStringLiteral("Banco"), p.ContaBancaria.Banco.Codigo());
    for (auto [nome, campo] : camposConta)
        if (!(p.ContaBancaria.*campo).isEmpty())
            conta.insert(QLatin1String(nome), p.ContaBancaria.*campo);
    if (!conta.isEmpty())
        o.insert(QStringLiteral("ContaBancaria"), conta);
    return o;
}

} // namespace

QString NomeTipoOcorrencia(TTipoOcorrencia tipo) { return nomesOcorrencia.value(tipo); }

bool TituloDeJson(const QByteArray& linha, TgbTitulo& t, QString& erro)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(linha, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        erro = pe.error != QJsonParseError::NoError
                   ? QStringLiteral("JSON inválido na posição %1: %2").arg(pe.offset).arg(pe.errorString())
                   : QStringLiteral("esperado um objeto JSON por linha");
        return false;
    }
    const QJsonObject o = doc.object();
    try {
        t.TipoOcorrencia = enumeracao(o, QStringLiteral("TipoOcorrencia"), QString(), nomesOcorrencia, t.TipoOcorrencia);
        for (auto [nome, campo] : camposTexto)
            t.*campo = texto(o, QLatin1String(nome), QString(), t.*campo);
        const QJsonObject ced = objeto(o, QStringLiteral("Cedente"), QString());
        lerPessoa(ced, QStringLiteral("Cedente."), t.Cedente);
        for (auto [nome, campo] : camposCedente)
            t.Cedente.*campo = texto(ced, QLatin1String(nome), QStringLiteral("Cedente."), t.Cedente.*campo);
        if (ced.contains(QLatin1String("Cedente7posicoes")))
            t.Cedente.Cedente7posicoes = ced.value(QLatin1String("Cedente7posicoes")).toBool();
        lerPessoa(objeto(o, QStringLiteral("Sacado"), QString()), QStringLiteral("Sacado."), t.Sacado);
        lerPessoa(objeto(o, QStringLiteral("SacadoAvalista"), QString()), QStringLiteral("SacadoAvalista."), t.SacadoAvalista);
        t.AceiteDocumento = enumeracao(o, QStringLiteral("AceiteDocumento"), QString(), nomesAceite, t.AceiteDocumento);
        t.ImprimeComprovanteEntrega = enumeracao(o, QStringLiteral("ImprimeComprovanteEntrega"), QString(), nomesComprovante, t.ImprimeComprovanteEntrega);
        t.ImprimeFichaRegistro = enumeracao(o, QStringLiteral("ImprimeFichaRegistro"), QString(), nomesFicha, t.ImprimeFichaRegistro);
        t.EspecieDocumento = enumeracao(o, QStringLiteral("EspecieDocumento"), QString(), nomesEspecie, t.EspecieDocumento);
        t.EmissaoBoleto = enumeracao(o, QStringLiteral("EmissaoBoleto"), QString(), nomesEmissao, t.EmissaoBoleto);
        for (auto [nome, campo] : camposData)
            t.*campo = data(o, QLatin1String(nome), QString(), t.*campo);
        for (auto [nome, campo] : camposValor)
            t.*campo = valor(o, QLatin1String(nome), QString(), t.*campo);
        if (o.contains(QLatin1String("Instrucoes"))) {
            if (!o.value(QLatin1String("Instrucoes")).isArray())
                falha(QStringLiteral("Instrucoes"), QStringLiteral("esperada uma lista de linhas"));
            t.Instrucoes.Clear();
            for (const QJsonValue& l : o.value(QLatin1String("Instrucoes")).toArray())
                t.Instrucoes.Add(l.toString());
        }
        t.TipoIdentificadorBoleto = inteiro(o, QStringLiteral("TipoIdentificadorBoleto"), QString(), t.TipoIdentificadorBoleto);
        t.CobrancaRegistrada = inteiro(o, QStringLiteral("CobrancaRegistrada"), QString(), t.CobrancaRegistrada);
        t.GeraObsevacaoPadraoVariaveis = inteiro(o, QStringLiteral("GeraObsevacaoPadraoVariaveis"), QString(), t.GeraObsevacaoPadraoVariaveis);
    } catch (const Erro& e) {
        erro = e.texto;
        return false;
    }
    if (t.Cedente.ContaBancaria.Banco.Codigo().isEmpty()) {
        erro = QStringLiteral("Cedente.ContaBancaria.Banco: informe o código do banco");
        return false;
    }
    return true;
}

QJsonObject TituloParaJson(const TgbTitulo& t)
{
    QJsonObject o;
    o.insert(QStringLiteral("TipoOcorrencia"), NomeTipoOcorrencia(t.TipoOcorrencia));
    for (auto [nome, campo] : camposTexto)
        if (!(t.*campo).isEmpty() && QLatin1String(nome) != QLatin1String("LocalPagamento"))
            o.insert(QLatin1String(nome), t.*campo);
    o.insert(QStringLiteral("EspecieDocumento"), nomesEspecie.value(t.EspecieDocumento));
    for (auto [nome, campo] : camposData)
        if ((t.*campo).value != 0)
            o.insert(QLatin1String(nome), dataJson(t.*campo));
    for (auto [nome, campo] : camposValor)
        if (t.*campo != Currency() || QLatin1String(nome) == QLatin1String("ValorDocumento"))
            o.insert(QLatin1String(nome), valorJson(t.*campo));
    QJsonObject ced = pessoaJson(t.Cedente);
    for (auto [nome, campo] : camposCedente)
        if (!(t.Cedente.*campo).isEmpty())
            ced.insert(QLatin1String(nome), t.Cedente.*campo);
    o.insert(QStringLiteral("Cedente"), ced);
    o.insert(QStringLiteral("Sacado"), pessoaJson(t.Sacado));
    return o;
}

QString CamposJson()
{
    return QStringLiteral(
        "Each input line is one JSON object with the title's own property names:\n"
        "  texts:   NossoNumero SeuNumero NumeroDocumento Carteira Parcela LocalPagamento DataJuliana\n"
        "  dates:   DataDocumento DataVencimento DataProcessamento DataDesconto DataMoraJuros DataAbatimento\n"
        "           DataProtesto DataBaixa DataOcorrencia DataCredito  (\"2026-04-10\" or \"10/04/2026\")\n"
        "  amounts: ValorDocumento ValorDesconto ValorMoraJuros ValorAbatimento ValorIOF ValorDespesaCobranca\n"
        "           ValorOutrasDespesas ValorOutrosCreditos DescontoAbatimento ValorCobrado  (texts: \"1520.37\")\n"
        "  choices: TipoOcorrencia (toRemessaRegistrar ...) EspecieDocumento (edDuplicataMercantil ...)\n"
        "           AceiteDocumento (adSim|adNao) EmissaoBoleto (ebClienteEmite ...)\n"
        "           ImprimeComprovanteEntrega (aSim|aNao) ImprimeFichaRegistro (tSim|tNao)\n"
        "  numbers: CobrancaRegistrada TipoIdentificadorBoleto GeraObsevacaoPadraoVariaveis\n"
        "  Instrucoes: a list of text lines\n"
        "  Cedente, Sacado, SacadoAvalista: objects with TipoInscricao (tiPessoaFisica|tiPessoaJuridica|tiOutro)\n"
        "           NumeroCPFCGC Nome RazaoSocial EnderecoCedente, Endereco {Rua Numero Complemento Bairro\n"
        "           Cidade Estado CEP EMail} and ContaBancaria {Banco CodigoAgencia DigitoAgencia PostoAgencia\n"
        "           NumeroConta DigitoConta BancoCorrespondente CodigoAgenciaCorrespondente CIP TipoConta UsoBanco\n"
        "           TipoContrato NumeroContrato DigitoContrato ImprimirDigitoBoleto NossoNumeroRegraPadrao\n"
        "           BoletoResponsabilidade}\n"
        "  Cedente only: CodigoCedente DigitoCodigoCedente CodigoConvenio CodigoEmpresaBanco\n"
        "           IdentificacaoEmpresa LinhaDigitavelRecibPagador Cedente7posicoes (true|false)\n"
        "The bank is Cedente.ContaBancaria.Banco (three digits).\n");
}

} // namespace boletos
