/*
 * Compares the boleto configuration behind the current title with the one approved for its account
 * and collection type. The configuration is reduced to 58 texts in a fixed order, which are
 * escaped, joined with "|", encoded and stored as a key. ValidarHomologacaoBoleto drives the work:
 * for an approved pair it splits the stored key and records each differing position as a
 * divergence row, while for a pair still under approval it replaces the key with the current one.
 * ExisteDivergenciaHomologacao and the divergence report then read those rows, so they reflect the
 * last check made.
 */
#include "boletos/U_ValidacaoHomologacaoBoleto.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Application.h"

namespace boletos {

namespace {

// Columns of the title row, by position; empty where another source gives the value.
const char* const ColunasChave[58] = {
    "NUMERO_DOCUMENTO_BOLETO", "IMPRESSAO_VENCIMENTO_FAT", "COMPLEMENTO_CEDENTE", "", "NAO_EMITE_BOLETO_FATURAMENTO", "",
    "PERCENTUAL_MORA_DIARIA", "LOCAL_PAGAMENTO", "CARTEIRA", "CARTEIRA_IMPRESSAO", "ESPECIE_BOLETO", "NOME_CEDENTE",
    "IMPRIME_ENDERECO_CEDENTE", "ENDERECO_CEDENTE", "IMPRIME_SACADOR_AVALISTA", "USO_BANCO_COBRANCA",
    "IMPRIME_DIGITO_VERIFICADOR", "NOSSO_NUMERO_REGRA_PADRAO", "ACEITE_COBRANCA", "CODIGO_CEDENTE_FORMATADO",
    "CODIGO_CEDENTE", "DIGITO_CEDENTE", "CODIGO_EMPRESA_BANCO", "IDENTIFICACAO_EMPRESA_COBRANCA",
    "SEQ_CONTA_CORRENTE_DEFAULT", "CONTA_CORRENTE_DEFAULT", "DIGITO_CONTA_CORRENTE_DEFAULT", "TIPO_CONTA", "MULTA",
    "TIPO_IDENTIFICADOR_BOLETO", "COBRANCA_REGISTRADA", "TIPO_COBRANCA_CARTEIRA", "CIP", "BOLETO_RESPONSABILIDADE",
    "DIAS_PROTESTO", "CODIGO_CONVENIO_PAGAMENTO", "LINHA_DIGITAVEL_RECIB_PAGADOR", "OPERACAO_DAYCOVAL",
    "CODIGO_CEDENTE_DAYCOVAL", "DIGITO_CEDENTE_DAYCOVAL", "NOME_BENEFICIARIO", "", "", "", "SEQ_CONTA_CORRESPONDENTE",
    "BANCO_CORRESPONDENTE", "", "", "", "", "", "", "", "NOSSO_NUMERO_INI", "NOSSO_NUMERO_FIM", "PREFIXO_BOLETO",
    "QUANTIDADE_RESTA_MSG", "FLAG_MENSAGEM"};

const QString Advertencia = QStringLiteral(".:: Advertência ::.");

// Records one difference for the report. It does not commit: the row stands only when
// ValidarHomologacaoBoleto commits its transaction.
void insereDivergencia(const QVariant& conta, const QVariant& especie, const QVariant& titulo, const QString& campo,
                       const QString& antigo, const QString& novo)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_InsereDivergencia"), QStringLiteral(
        "INSERT INTO NORIX_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
        "SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES (:CONTA, :ESPECIE, :TITULO, :CAMPO, "
        ":ANTIGO, :NOVO)")));
    q->ParamByName(QStringLiteral("CONTA"))->SetValue(conta);
    q->ParamByName(QStringLiteral("ESPECIE"))->SetValue(especie);
    q->ParamByName(QStringLiteral("TITULO"))->SetValue(titulo);
    q->ParamByName(QStringLiteral("CAMPO"))->SetAsString(campo);
    q->ParamByName(QStringLiteral("ANTIGO"))->SetAsString(antigo);
    q->ParamByName(QStringLiteral("NOVO"))->SetAsString(novo);
    q->ExecSQL();
}

} // namespace

// Captions of the 58 key positions, in the order of ColunasChave and of ValoresChaveBoleto. A
// stored key holds values without names, so inserting, removing or reordering an entry in only one
// of these places would report differences under the wrong caption. Positions 45 and 51 share the
// caption "Conta Correspondente": the first is the account's sequential, the second comes from the
// agency data.
const QStringList& CamposChaveBoleto()
{
    static const QStringList campos = {
        QStringLiteral("Número Documento"), QStringLiteral("Impressão Vencimento"), QStringLiteral("Complemento Cedente"),
        QStringLiteral("Valor Mínimo Boleto"), QStringLiteral("Não Imprimir/Enviar Boleto no Faturamento"),
        QStringLiteral("Taxa Adicional"), QStringLiteral("Mora Diária"), QStringLiteral("Local Pagamento"),
        QStringLiteral("Carteira"), QStringLiteral("Carteira Boleto"), QStringLiteral("Espécie Boleto"),
        QStringLiteral("Nome Cedente"), QStringLiteral("Imprime Endereço Cedente"), QStringLiteral("Endereço Cedente"),
        QStringLiteral("Imprime Sacador Avalista"), QStringLiteral("Uso Banco"), QStringLiteral("Imprime Dígito Verificador"),
        QStringLiteral("Seguir Regra Padrão para o Nosso Número"), QStringLiteral("Aceite"),
        QStringLiteral("Código Cedente Formatado"), QStringLiteral("Código Cedente"), QStringLiteral("Dígito Cedente"),
        QStringLiteral("Código Empresa Banco"), QStringLiteral("Identificação Empresa"),
        QStringLiteral("Sequencial Conta Corrente Default"), QStringLiteral("Conta Corrente Default"),
        QStringLiteral("Dígito Conta Corrente Default"), QStringLiteral("Tipo Conta"), QStringLiteral("Multa"),
        QStringLiteral("Tipo Identificador Boleto"), QStringLiteral("Cobrança Registrada"), QStringLiteral("Tipo Cobrança"),
        QStringLiteral("CIP"), QStringLiteral("Responsabilidade Boleto"), QStringLiteral("Dias Protesto"),
        QStringLiteral("Convênio Pagamento"), QStringLiteral("Imprime Linha Digitável no Recibo do Pagador"),
        QStringLiteral("Operação DAYCOVAL"), QStringLiteral("Código Cedente DAYCOVAL"), QStringLiteral("Dígito Cedente DAYCOVAL"),
        QStringLiteral("Nome Beneficiário"), QStringLiteral("Imprime Comprovante Entrega"), QStringLiteral("Observação"),
        QStringLiteral("Posto Agência"), QStringLiteral("Conta Correspondente"), QStringLiteral("Banco Correspondente"),
        QStringLiteral("Agencia Default"), QStringLiteral("Dígito Agência Default"), QStringLiteral("Agência Correspondente"),
        QStringLiteral("Dígito Agência Correspondente"), QStringLiteral("Conta Correspondente"),
        QStringLiteral("Dígito Conta Correspondente"), QStringLiteral("Desconto Abatimento Boleto"),
        QStringLiteral("Início Faixa"), QStringLiteral("Fim Faixa"), QStringLiteral("Prefixo/Código Convenio"),
        QStringLiteral("Quantidade para Aviso"), QStringLiteral("Exibir Aviso de Término da Faixa")};
    return campos;
}

// Collects the current configuration as exactly 58 texts, empty ones included, since position is
// the only thing that identifies a value. The title query must be on a row;
// ValidarHomologacaoBoleto checks that before calling.
QStringList ValoresChaveBoleto(const TF_eDocImpressaoBoleto& janela)
{
    // A parameter query that is closed or has no row gives an empty text instead of failing, so
    // the position is still filled.
    const auto parametro = [](db::TQuery* q, const char* campo) {
        return q->Active() && !q->IsEmpty() ? q->FieldByName(QString::fromLatin1(campo))->AsString() : QString();
    };
    // Six pieces are taken from this text, for positions 47 to 52. value() returns an empty string
    // past the end, so a shorter text still fills all six.
    const QStringList agencia = janela.V_DadosAgenciaBoleto.split(u'|');
    QStringList valores;
    for (int i = 0; i < 58; ++i) {
        // Positions count from 1 and the array from 0: the empty entry at index 3 is position 4,
        // the minimum boleto value. After the named cases the only empty entry left is position
        // 53, which the final else fills with the discount parameter. A new empty entry in
        // ColunasChave needs its own case, or it would receive that discount too.
        const int posicao = i + 1;
        if (*ColunasChave[i])
            valores << janela.Q_Impressao_Boleto_Laser->FieldByName(QString::fromLatin1(ColunasChave[i]))->AsString();
        else if (posicao == 4)
            valores << parametro(janela.Q_Parametros, "VALOR_MINIMO_BOLETO");
        else if (posicao == 6)
            valores << parametro(janela.Q_Parametros, "TAXA_ADICIONAL");
        else if (posicao == 42)
            valores << parametro(janela.Q_ParametrosFinanceiro, "IMPRIME_COMPROVANTE_ENTREGA");
        else if (posicao == 43)
            valores << janela.V_ObservacaoBoleto;
        else if (posicao == 44)
            valores << janela.V_PostoAgencia;
        else if (posicao >= 47 && posicao <= 52)
            valores << agencia.value(posicao - 47);
        else
            valores << parametro(janela.Q_Parametros, "DESCONTO_ABATIMENTO_BOLETO");
    }
    return valores;
}

// Joins the values so that a "|" inside one of them is not taken for a separator: "A|B" and "C"
// become "A\|B|C".
QString JuntaChaveBoleto(const QStringList& valores)
{
    QStringList escapados;
    // Backslashes are doubled before the bars are escaped. In the opposite order the backslash
    // added in front of each bar would itself be doubled, and the bar would then read as a
    // separator.
    for (QString v : valores)
        escapados << v.replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("|"), QStringLiteral("\\|"));
    return escapados.join(u'|');
}

// Splits a key and undoes the escapes of JuntaChaveBoleto in a single pass: "A\|B|C" gives "A|B"
// and "C".
QStringList SeparaChaveBoleto(const QString& chave)
{
    QString texto = chave;
    texto.remove(u'\r').remove(u'\n');
    QStringList valores;
    QString atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // Only a backslash followed by a bar or another backslash is an escape; the next character
        // is then taken literally and skipped. Any other backslash, including one at the very end,
        // stays part of the value.
        if (c == u'\\' && i + 1 < texto.size() && (texto[i + 1] == u'|' || texto[i + 1] == u'\\')) {
            atual += texto[++i];
        } else if (c == u'|') {
            valores << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last value has no separator after it, so it is added here even when empty: "A||" gives
    // three values. Without this, a key whose last setting is blank would come out one short and
    // fail the count comparison. An empty key gives no values at all, rather than a single empty
    // one.
    if (!texto.isEmpty())
        valores << atual;
    return valores;
}

// Counts whatever rows the last check left, with no filter by title or account. COUNT(*) returns a
// row even for an empty table, so the first field can be read without a test.
bool ExisteDivergenciaHomologacao()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ExisteDivergencia"),
                                        QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO")));
    q->Open();
    return q->Fields(0)->AsInteger() > 0;
}

// Checks the title on the current row of the issue window. Without such a row it returns before
// touching anything, and the divergences of the previous check remain.
void ValidarHomologacaoBoleto(const TF_eDocImpressaoBoleto& janela)
{
    db::TQuery& titulo = *janela.Q_Impressao_Boleto_Laser;
    if (!titulo.Active() || titulo.IsEmpty())
        return;
    // The removal of old divergences and everything written afterwards belong to this one
    // transaction. Each return below commits first, so that the clearing stands even when there is
    // nothing to compare.
    db::Transaction transacao(*titulo.Database());
    core::Owned<db::TQuery>(CriaQuery(nullptr, QStringLiteral("Q_LimpaDivergencias"),
                                      QStringLiteral("DELETE FROM NORIX_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO")))
        ->ExecSQL();
    const QVariant correspondente = titulo.FieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))->Value();
    // The correspondent account, when the title has one, takes precedence over the default
    // account, and the approval is looked up under it. With correspondent 12 and default 7 the
    // pair uses 12; with a null correspondent it uses 7.
    const QVariant conta = correspondente.isValid() && !correspondente.isNull()
                               ? correspondente
                               : titulo.FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))->Value();
    const QVariant especie = titulo.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->Value();
    const QVariant chaveTitulo = titulo.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value();
    core::Owned<db::TQuery> h(CriaQuery(nullptr, QStringLiteral("Q_HomologacaoBoleto"), QStringLiteral(
        "SELECT ID_HOMOLOGACAO_BOLETO, HOMOLOGADO, CHAVE_BOLETO, VERSAO_CHAVE_BOLETO FROM NORIX_FIN.HOMOLOGACAO_BOLETO "
        "WHERE ID_ESPECIE_COBRANCA = :ESPECIE AND SEQUENCIAL_CONTA_CORRENTE = :CONTA")));
    h->ParamByName(QStringLiteral("ESPECIE"))->SetValue(especie);
    h->ParamByName(QStringLiteral("CONTA"))->SetValue(conta);
    h->Open();
    // An account and collection type with no approval record is not controlled: nothing is
    // compared and no message appears.
    if (h->IsEmpty()) {
        transacao.Commit();
        return;
    }
    // A blank or "0" version counts as version 1, the layout of 58 positions built here. A key of
    // any other version is neither compared nor overwritten.
    QString versao = h->FieldByName(QStringLiteral("VERSAO_CHAVE_BOLETO"))->AsString();
    if (versao.isEmpty() || versao == u"0")
        versao = QStringLiteral("1");
    if (versao != u"1") {
        transacao.Commit();
        return;
    }
    const QStringList atuais = ValoresChaveBoleto(janela);
    const QString homologado = h->FieldByName(QStringLiteral("HOMOLOGADO"))->AsString();
    // Any value other than blank or "0" means approved. The stored key is then only read, so the
    // approved configuration stays as the reference for later checks.
    if (!homologado.isEmpty() && homologado != u"0") {
        const QString guardada = h->FieldByName(QStringLiteral("CHAVE_BOLETO"))->AsString();
        // "D" here and "E" in the update below are the two directions of the same encoding;
        // changing one without the other would make stored keys unreadable. An empty stored key
        // skips the decoding and gives no values, which leads to the count branch.
        const QStringList antigos =
            SeparaChaveBoleto(guardada.isEmpty() ? QString() : U_NORIX::CodificaTexto(QStringLiteral("D"), guardada, QString()));
        // Position by position comparison makes sense only when both lists have the same length.
        // Texts must match exactly, so "1" and "01" count as a difference. Differences are
        // recorded without a message; the caller learns of them through
        // ExisteDivergenciaHomologacao.
        if (antigos.size() == atuais.size()) {
            for (int i = 0; i < atuais.size() && i < 58; ++i)
                if (antigos[i] != atuais[i])
                    insereDivergencia(conta, especie, chaveTitulo, CamposChaveBoleto()[i], antigos[i], atuais[i]);
        } else {
            // With different lengths a single row describes the mismatch. The numbers written are
            // one less than the counts, that is, the separators in each key: 58 values are shown
            // as 57.
            insereDivergencia(conta, especie, chaveTitulo,
                              QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE"),
                              QString::number(antigos.size() - 1), QString::number(atuais.size() - 1));
            // Committed before the message, so the transaction is not held open while the user
            // takes time to answer.
            transacao.Commit();
            ui::Application->MessageBox(QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de "
                                                       "homologação!"),
                                        QStringLiteral(".:: Erro ::."), ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
        transacao.Commit();
        return;
    }
    // Under approval: the fingerprint follows the configuration until it is approved.
    const QString chave = U_NORIX::CodificaTexto(QStringLiteral("E"), JuntaChaveBoleto(atuais), QString());
    // Replaces the key on every check made during approval, whether or not it changed. NVL turns a
    // null HOMOLOGADO into 0, so the pair remains under approval; nothing here approves it.
    core::Owned<db::TQuery> grava(CriaQuery(nullptr, QStringLiteral("Q_GravaHomologacao"), QStringLiteral(
        "UPDATE NORIX_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO = :CHAVE, HOMOLOGADO = NVL(HOMOLOGADO, 0), "
        "DATA_CHAVE_BOLETO = SYSDATE, USUARIO_CHAVE_BOLETO = USER, VERSAO_CHAVE_BOLETO = :VERSAO "
        "WHERE ID_ESPECIE_COBRANCA = :ESPECIE AND SEQUENCIAL_CONTA_CORRENTE = :CONTA")));
    grava->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
    grava->ParamByName(QStringLiteral("VERSAO"))->SetAsFloat(1);
    grava->ParamByName(QStringLiteral("ESPECIE"))->SetValue(especie);
    grava->ParamByName(QStringLiteral("CONTA"))->SetValue(conta);
    grava->ExecSQL();
    // Adds a history row for each check of a pair under approval, in the same transaction as the
    // key, so both are kept together.
    core::Owned<db::TQuery> historico(CriaQuery(nullptr, QStringLiteral("Q_HistoricoHomologacao"), QStringLiteral(
        "INSERT INTO NORIX_FIN.HISTORICO_HOMOLOGACAO (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
        "TIPO, SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA) VALUES (NORIX_FIN.SQ_HISTORICO_HOMOLOGACAO.NEXTVAL, :CONTA, :ESPECIE, "
        "'B', :TITULO, USER, SYSDATE)")));
    historico->ParamByName(QStringLiteral("CONTA"))->SetValue(conta);
    historico->ParamByName(QStringLiteral("ESPECIE"))->SetValue(especie);
    historico->ParamByName(QStringLiteral("TITULO"))->SetValue(chaveTitulo);
    historico->ExecSQL();
    // As in the count branch, the commit comes before the message box so that no lock waits on the
    // user.
    transacao.Commit();
    ui::Application->MessageBox(QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"), Advertencia,
                                ui::MB_OK | ui::MB_ICONWARNING);
}

} // namespace boletos
