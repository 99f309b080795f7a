/*
 * Writes dataset rows as JSON text, for boletos and for the request to print them. A map lists, in
 * output order, which column feeds which key and as what type; entrada applies one map entry to
 * the current row and writes it through Objeto. MontarJSONBoletos walks the rows and calls
 * MontarJSONBoleto for each, which also expands the variables of the observation and adds it as
 * numbered message lines. MontarJSONImpressao uses the same entrada with its print variant and
 * appends the list of ids.
 */
#include "boletos/UDeDadosParaJSON.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "boletos/gbTituloJson.h"
#include "framework/Componentes.h"
#include "core/TDateTime.h"
#include "platform/data/TDataSet.h"


namespace boletos {

namespace {

// A JSON string of `texto`, as the encoder writes it.
void string(QByteArray& saida, const QString& texto) { EscreveTextoJson(saida, texto); }

// An object written member by member, in the order they are put.
class Objeto {
public:
    // Opens the object at once in the caller's buffer, which must outlive this writer. No
    // destructor closes it, so a builder has to call fecha once, after the last member.
    explicit Objeto(QByteArray& saida) : saida_(saida) { saida_ += '{'; }
    // Puts the comma before every member but the first. Exactly one value must follow each call,
    // or the JSON breaks.
    void chave(const QString& nome)
    {
        if (primeiro_)
            primeiro_ = false;
        else
            saida_ += ',';
        string(saida_, nome);
        saida_ += ':';
    }
    void texto(const QString& nome, const QString& valor) { chave(nome); string(saida_, valor); }
    // Inserts valor unescaped, so it must already be valid JSON such as a number, null or a
    // finished array; plain text belongs in texto.
    void bruto(const QString& nome, const QByteArray& valor) { chave(nome); saida_ += valor; }
    void fecha() { saida_ += '}'; }
private:
    QByteArray& saida_;
    bool primeiro_ = true;
};

// Neither type test accepts a null field; entrada rules that out before calling them.
bool eFloat(const db::TField* f) { return f->DataType() == db::ftFloat || f->DataType() == db::ftCurrency || f->DataType() == db::ftBCD; }
bool eInteiro(const db::TField* f)
{
    return f->DataType() == db::ftInteger || f->DataType() == db::ftSmallint;
}

QString numeroTexto(double v)
{
    // Whole values below 1e15 fit a qlonglong and print without exponent or decimals, 30 as "30";
    // others get 15 significant digits, 12.5 as "12.5".
    return v == std::floor(v) && std::fabs(v) < 1e15 ? QString::number(qlonglong(v)) : QString::number(v, 'g', 15);
}

// One entry of the map into `o`, as the boleto array (`impressao` false) or the print request
// writes it.
void entrada(Objeto& o, const TDeDadosParaJSON& e, db::TDataSet* dados, bool impressao, const QHash<QString, QString>& textos = {})
{
    // A text supplied for the column replaces the row's value, for string entries only, and is
    // written without the replacement of Á made further down.
    if (e.FTipoDoCampoJSON == tpString && textos.contains(e.FNomeColunaDataSet)) {
        o.texto(e.FNomeColunaAPI, textos.value(e.FNomeColunaDataSet));
        return;
    }
    // Stays null without a dataset, without a column name or when the column is not found. Each
    // type then has its own default: empty string, 0, false or null.
    const db::TField* f = dados && !e.FNomeColunaDataSet.isEmpty() ? dados->FindField(e.FNomeColunaDataSet) : nullptr;
    const QString nome = e.FNomeColunaAPI;
    switch (e.FTipoDoCampoJSON) {
    case tpString:
        o.texto(nome, !f ? QString() : impressao ? f->AsString() : f->AsString().replace(u'Á', u'A'));
        return;
    case tpNumeric:
        // An integer field gives a bare number. A float field does so only in the print request;
        // the boleto gets it as quoted text. A field of another type writes nothing, not even its
        // key.
        if (!f)
            o.bruto(nome, "0");
        else if (eInteiro(f))
            o.bruto(nome, QByteArray::number(qlonglong(f->AsFloat())));
        else if (eFloat(f))
            impressao ? o.bruto(nome, numeroTexto(f->AsFloat()).toUtf8()) : o.texto(nome, f->AsString());
        return;
    case tpInteger:
        // The cast drops decimals, so 2.9 becomes 2.
        o.bruto(nome, f ? QByteArray::number(qlonglong(f->AsFloat())) : "0");
        return;
    case tpBoolean:
        o.bruto(nome, f && f->AsFloat() != 0 ? "true" : "false");
        return;
    case tpDate:
    case tpDateTime: {
        if (!f || f->AsString().trimmed().isEmpty()) {
            o.bruto(nome, "null");
            return;
        }
        // The two date-time forms differ before the milliseconds: a colon in the print request, a
        // point in the boleto. The quotes in the format mark the T as literal text, and any left
        // in the result are removed.
        const QString formato = e.FTipoDoCampoJSON == tpDate ? QStringLiteral("dd-mm-yyyy")
                                : impressao                  ? QStringLiteral("dd-mm-yyyy\"T\"hh:nn:ss:zzz")
                                                             : QStringLiteral("dd-mm-yyyy\"T\"hh:nn:ss.zzz");
        o.texto(nome, core::FormatDateTime(formato, f->AsDateTime()).remove(u'"'));
        return;
    }
    case tpMoney:
        // The print request leaves money entries out altogether. In the boleto a missing column
        // gives a bare 0 and a float field gives quoted text; a field of another type writes
        // nothing.
        if (impressao)
            return;
        if (!f)
            o.bruto(nome, "0");
        else if (eFloat(f))
            o.texto(nome, TextoValor(f->AsFloat(), true));
        return;
    }
}

// Returns the first column of the first row, with titulo bound to :T. No row gives an empty
// string, so the variable disappears from the observation, unlike after a failed query.
QString primeiro(const QString& sql, double titulo, const QString& texto)
{
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_VariavelObservacao"), sql));
        q->ParamByName(QStringLiteral("T"))->SetAsFloat(titulo);
        q->Open();
        return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
    } catch (const std::exception&) {
        return texto;   // a failed lookup leaves its variable in the text
    }
}

} // namespace

const MapaJSON& MapaBoletos()
{
    // Built once, on the first call, and shared afterwards. The order of the pairs is the order of
    // the members in the JSON. A pair with an empty column finds no field and is written as an
    // empty string, so the key is still present. TituloValor is the one money entry.
    static const MapaJSON mapa = [] {
        MapaJSON m;
        const std::pair<const char*, const char*> alimentadas[] = {
            {"LOCAL_PAGAMENTO", "TituloLocalPagamento"}, {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero"},
            {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV"}, {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero"},
            {"CODIGO_BANCO", "CedenteContaCodigoBanco"}, {"CNPJ_CLIENTE", "SacadoCPFCNPJ"}, {"EMAIL_FINANCEIRO", "SacadoEmail"},
            {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero"}, {"BAIRRO", "SacadoEnderecoBairro"},
            {"CEP", "SacadoEnderecoCep"}, {"CIDADE", "SacadoEnderecoCidade"}, {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento"},
            {"ENDERECO", "SacadoEnderecoLogradouro"}, {"SacadoEnderecoPais", "SacadoEnderecoPais"}, {"UF", "SacadoEnderecoUf"},
            {"NOME_CLIENTE", "SacadoNome"}, {"SacadoTelefone", "SacadoTelefone"}, {"SacadoCelular", "SacadoCelular"},
            {"DATA_EMISSAO", "TituloDataEmissao"}, {"DATA_VENCIMENTO", "TituloDataVencimento"},
            {"NUMERO_TITULO_BANCO", "TituloNossoNumero"}, {"NUMERO_TITULO", "TituloNumeroDocumento"}, {"VALOR", "TituloValor"},
            {"ACEITE_COBRANCA", "TituloAceite"}, {"TituloDocEspecie", "TituloDocEspecie"}, {"", "TituloCodDesconto"},
            {"DATA_DESCONTO", "TituloDataDesconto"}, {"DESCONTO", "TituloValorDescontoTaxa"}, {"", "TituloCodDesconto2"},
            {"", "TituloDataDesconto2"}, {"", "TituloValorDescontoTaxa2"}, {"", "TituloCodigoJuros"}, {"", "TituloDataJuros"},
            {"", "TituloValorJuros"}, {"TituloCodigoMulta", "TituloCodigoMulta"}, {"TituloDataMulta", "TituloDataMulta"},
            {"MULTA", "TituloValorMultaTaxa"}, {"TituloCodProtesto", "TituloCodProtesto"}, {"DIAS_PROTESTO", "TituloPrazoProtesto"},
            {"", "TituloCodBaixaDevolucao"}, {"", "TituloPrazoBaixa"}, {"", "TituloSacadorAvalista"},
            {"", "TituloSacadorAvalistaEndereco"}, {"", "TituloSacadorAvalistaCidade"}, {"", "TituloSacadorAvalistaCEP"},
            {"", "TituloSacadorAvalistaUF"}, {"", "TituloInscricaoSacadorAvalista"}, {"", "TituloEmissaoBoleto"},
            {"", "TituloCategoria"}, {"", "TituloPostagemBoleto"}, {"", "TituloCodEmissaoBloqueto"},
            {"", "TituloOutrosAcrescimos"}, {"", "TituloInformacoesAdicionais"}, {"", "TituloInstrucoes"}, {"", "TituloParcela"},
            {"", "TituloVariacaoCarteira"}, {"", "TituloCodigoReferencia"}, {"", "TituloTipoCobranca"}};
        for (const auto& [coluna, chave] : alimentadas)
            m.emplace_back(QString::fromLatin1(coluna), QString::fromLatin1(chave),
                           QLatin1String(chave) == QLatin1String("TituloValor") ? tpMoney : tpString);
        return m;
    }();
    return mapa;
}

const MapaJSON& MapaImpressao()
{
    static const MapaJSON mapa = {TDeDadosParaJSON(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"), QStringLiteral("TipoImpressao"), tpInteger)};
    return mapa;
}

// Decomposes each letter and drops its combining marks, so "Não" becomes "Nao". What is still
// outside ASCII turns into a question mark: "nº" becomes "n?", as º has no canonical
// decomposition.
QString RemoveAcento(const QString& texto)
{
    QString r;
    for (const QChar c : texto.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        r += c.unicode() < 128 ? c : QChar(u'?');
    }
    return r;
}

QString SubstituiVariaveisObservacao(const QString& observacao, double titulo, double descontoAbatimento, double valorMulta,
                                     double diasProtesto)
{
    QString t = observacao;
    // Calls valor only when the variable occurs in the text, so a lookup costs a query only if it
    // is needed; one result then replaces every occurrence.
    const auto troca = [&](const char* variavel, const std::function<QString()>& valor) {
        if (t.contains(QLatin1String(variavel)))
            t.replace(QLatin1String(variavel), valor());
    };
    // With several invoices linked to the title, the one with the lowest sequence is used; the
    // order lookup below works the same way.
    troca("<numero nota>", [&] {
        return primeiro(QStringLiteral("SELECT NS.NOTA_SAIDA FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT JOIN NORIX_MAT.NOTA_SAIDA NS "
                                       "ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA WHERE RT.SEQUENCIAL_TITULO_RECEBER = :T "
                                       "ORDER BY NS.SEQUENCIAL_NOTA_SAIDA"),
                        titulo, QStringLiteral("<numero nota>"));
    });
    troca("<numero pedido>", [&] {
        return primeiro(QStringLiteral("/*PRG# 9070*/ SELECT PD.NUMERO_PEDIDO FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT "
                                       "JOIN NORIX_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = RT.SEQUENCIAL_PEDIDO "
                                       "WHERE RT.SEQUENCIAL_TITULO_RECEBER = :T ORDER BY PD.SEQUENCIAL_PEDIDO"),
                        titulo, QStringLiteral("<numero pedido>"));
    });
    troca("<codigo cliente>", [&] {
        return primeiro(QStringLiteral("SELECT CODIGO_CLIENTE FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                        titulo, QStringLiteral("<codigo cliente>"));
    });
    troca("<codigo agente>", [&] {
        return primeiro(QStringLiteral("SELECT CODIGO_REPRESENTANTE FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                        titulo, QStringLiteral("<codigo agente>"));
    });
    troca("<valor abatimento>", [&] {
        return descontoAbatimento > 0 ? QStringLiteral(" Conceder Abatimento de R$") + TextoValor(descontoAbatimento, true)
                                            + QStringLiteral(" sobre o Valor do Título")
                                      : QString();
    });
    troca("<valor_multa>", [&] { return TextoValor(valorMulta, false); });
    // Five days give "Sujeito a Protesto após 5 dias do Vencimento"; zero or less removes the
    // variable, as with the rebate above. The fine's variable is replaced even when the fine is 0.
    troca("<dias protesto>", [&] {
        return diasProtesto > 0 ? QStringLiteral("Sujeito a Protesto após ") + numeroTexto(diasProtesto) + QStringLiteral(" dias do Vencimento")
                                : QString();
    });
    return t;
}

QByteArray MontarJSONBoleto(const db::TDataSet& titulos, const MapaJSON& mapa, const QString& observacao,
                            const QHash<QString, QString>& textos)
{
    const auto numero = [&](const char* coluna) {
        const db::TField* f = titulos.FindField(QString::fromLatin1(coluna));
        return f ? f->AsFloat() : 0.0;
    };
    QByteArray saida;
    Objeto o(saida);
    // The const_cast only satisfies entrada's parameter type: it calls nothing but FindField on
    // the dataset, so the row does not move.
    for (const TDeDadosParaJSON& e : mapa)
        entrada(o, e, const_cast<db::TDataSet*>(&titulos), false, textos);
    const QString texto = SubstituiVariaveisObservacao(observacao, numero("SEQUENCIAL_TITULO_RECEBER"), numero("DESCONTO_ABATIMENTO"),
                                                       numero("VALOR_MULTA"), numero("DIAS_PROTESTO"));
    if (!texto.trimmed().isEmpty()) {
        const QStringList linhas = LinhasInstrucao(texto, core::TStringList());
        // Empty lines are skipped but keep their number: "A", "", "C" give TituloMensagem01 and
        // TituloMensagem03. Accents are removed from these messages, whereas the mapped strings
        // lose only Á.
        for (int i = 0; i < linhas.size(); ++i)
            if (!linhas[i].isEmpty())
                o.texto(QStringLiteral("TituloMensagem%1").arg(i + 1, 2, 10, QLatin1Char('0')), RemoveAcento(linhas[i]));
    }
    o.fecha();
    return saida;
}

// Moves the dataset from its first row to the end and leaves it there. observacao is called once
// per row with the cursor on that row, so it can answer for the current title; an empty function
// means no messages.
QByteArray MontarJSONBoletos(db::TDataSet& titulos, const MapaJSON& mapa, const std::function<QString()>& observacao)
{
    QByteArray saida = "[";
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        // Longer than the opening bracket means an object precedes this one. A dataset without
        // rows yields "[]".
        if (saida.size() > 1)
            saida += ',';
        saida += MontarJSONBoleto(titulos, mapa, observacao ? observacao() : QString());
    }
    return saida + ']';
}

QByteArray MontarJSONImpressao(db::TDataSet* dados, const MapaJSON& mapa, const QStringList& ids)
{
    // No dataset gives an empty byte array rather than an empty object, which lets a caller tell
    // the two apart.
    if (!dados)
        return QByteArray();
    QByteArray saida;
    Objeto o(saida);
    for (const TDeDadosParaJSON& e : mapa)
        entrada(o, e, dados, true);
    QByteArray lista = "[";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i)
            lista += ',';
        // Double quotes inside an id are dropped before it is written as a JSON string, so an id
        // that arrives quoted is not quoted twice.
        string(lista, QString(ids[i]).remove(u'"'));
    }
    // The list is already JSON and so goes in through bruto; with no ids it is written as an empty
    // array.
    o.bruto(QStringLiteral("Boletos"), lista + ']');
    o.fecha();
    return saida;
}

} // namespace boletos
