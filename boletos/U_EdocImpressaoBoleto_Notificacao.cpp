// The e-mail of a boleto: one notification record for the customer, with the boleto's PDF, for
// companies that send boletos by e-mail. The mail itself goes out elsewhere.
#include "boletos/U_EdocImpressaoBoleto.h"

#include "framework/Componentes.h"
#include "framework/U_Notify.h"
#include "core/Exceptions.h"
#include "platform/ui/Application.h"

#include <QFileInfo>

namespace {

// A configuration problem is told once between the creation of one issue window and the next.
bool problemaNotificacaoInformado = false;

// Gives at most one row per title as far as its invoices go: the subselect reduces several
// invoices to the lowest number, so 105 and 107 give 105, and a title without one gives null. The
// text and the notification process are left joins, so when they are not set up the row still
// comes, with a null sender that the caller detects.
const char* const SqlDadosEmail = R"sql(SELECT P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, AT.ASSUNTO, AT.MENSAGEM,
       PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO, C.ID_ENTIDADE, C.RAZAO_SOCIAL, C.CGC CLIENTE_CNPJ,
       T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER, T.DATA_VENCIMENTO, E.CGC EMPRESA_CNPJ,
       E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL, E.ENDERECO EMPRESA_ENDERECO, E.CEP EMPRESA_CEP, E.UF EMPRESA_UF,
       E.CIDADE EMPRESA_CIDADE,
       (SELECT MIN(NS.NOTA_SAIDA) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT
          JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA
         WHERE RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) NOTA_SAIDA
  FROM NORIX_FIN.TITULO_RECEBER T
  JOIN NORIX_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1
  JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN NORIX.AUTO_TEXTO AT ON AT.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO
  LEFT JOIN NORIX.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)sql";

} // namespace

void TF_eDocImpressaoBoleto::NovaJanela()
{
    // The flag belongs to the program and not to one form, so it has to be cleared here for the
    // next window to report its own problem.
    problemaNotificacaoInformado = false;
}

bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar)
{
    // The empty path makes the full version fetch the title's boleto itself, through
    // carregarBoleto.
    return GerarNotificacaoEnvioBoleto(SequencialTitulo, QString(), Enviar);
}

// Builds the notification of one title and hands it to TF_Notify. True does not mean that a
// message was created: it is also the answer when Enviar is off, when the company does not send
// boletos by e-mail and when the title's data gave no row. False means that the sender or the
// recipients are missing, or that notificar itself answered false.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar)
{
    if (!Enviar)
        return true;
    // Asked on its own first, so a company that does not use this feature leaves quietly, before
    // the larger query below and its warning come into play. A missing settings row counts the
    // same as the option turned off.
    core::Owned<db::TQuery> empresa(CriaQuery(nullptr, QStringLiteral("Q_EnviaEmail"), QStringLiteral(
        "SELECT P.ENVIAR_EMAIL_BOLETO FROM NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.PARAMETROS P "
        "ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA WHERE T.SEQUENCIAL_TITULO_RECEBER = :T")));
    empresa->ParamByName(QStringLiteral("T"))->SetAsFloat(SequencialTitulo);
    empresa->Open();
    if (empresa->IsEmpty() || empresa->Fields(0)->AsInteger() != 1)
        return true;

    core::Owned<db::TQuery> dados(CriaQuery(nullptr, QStringLiteral("qryDadosEmail"), QString::fromUtf8(SqlDadosEmail)));
    dados->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(SequencialTitulo);
    dados->Open();
    if (dados->IsEmpty()) {
        const QString texto = QStringLiteral("Esta empresa não está com parâmetros de Notificação configurados.");
        // The place of the warning depends on who is running: the log when there is one, an
        // exception when the call comes from the title screen, and otherwise a message box. Only
        // the exception stops the caller; the other two go on to return true.
        if (LogGerenciador)
            LogGerenciador(texto, ui::clRed);
        else if (ImpressaoBoletoPelaTelaTituloReceber)
            throw core::Exception(QStringLiteral("ATENÇÃO! ") + texto);
        else
            ui::Application->MessageBox(QStringLiteral("ATENÇÃO! ") + texto, QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
        return true;
    }
    // Both helpers read the current row of dados, so it must stay open and unmoved until the
    // notification is filled. campo keeps the raw value, null included, while texto turns it into
    // a string.
    const auto campo = [&](const char* nome) { return dados->FieldByName(QString::fromLatin1(nome))->Value(); };
    const auto texto = [&](const char* nome) { return dados->FieldByName(QString::fromLatin1(nome))->AsString(); };

    // Recipients are the customer entity's addresses of type FI, in the order of their ids.
    core::Owned<db::TQuery> emails(CriaQuery(nullptr, QStringLiteral("qryEntidade"), QStringLiteral(
        "SELECT EN.CODIGO_ENTIDADE, EN.NOME, EE.EMAIL, EE.TIPO_MAIL FROM NORIX_VEN.ENTIDADE EN "
        "JOIN NORIX_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = EN.ID_ENTIDADE "
        "WHERE EN.ID_ENTIDADE = :ID_ENTIDADE AND EE.TIPO_MAIL = 'FI' ORDER BY EE.ID_ENTIDADE_EMAIL")));
    emails->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetValue(campo("ID_ENTIDADE"));
    emails->Open();
    QStringList enderecos;
    for (; !emails->Eof(); emails->Next())
        enderecos << emails->FieldByName(QStringLiteral("EMAIL"))->AsString().trimmed();
    // The addresses become one string with semicolons: rows A and B give "A;B", and no row gives
    // an empty string, which the check below turns into a refusal.
    const QString destinatarios = enderecos.join(u';');
    const QString remetente = texto("REMETENTE_DEFAULT").trimmed();

    if (destinatarios.trimmed().isEmpty() || remetente.isEmpty()) {
        // Nothing is queued: the run is told it failed, and the manager's log says why once.
        if (!problemaNotificacaoInformado && LogGerenciador) {
            // This query only supplies the invoice number and series for the log text. Its joins
            // may find nothing, for instance for a title without an invoice; the two values then
            // stay empty and the message is still written.
            core::Owned<db::TQuery> nfe(CriaQuery(nullptr, QStringLiteral("Q_NFeTitulo"), QStringLiteral(
                "SELECT NF.NUMERO_DOCUMENTO, NF.SERIE FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT "
                "JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I' "
                "JOIN NORIX_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL AND NF.SITUACAO = 'A' "
                "WHERE RT.SEQUENCIAL_TITULO_RECEBER = :T")));
            nfe->ParamByName(QStringLiteral("T"))->SetAsFloat(SequencialTitulo);
            nfe->Open();
            const QString nota = nfe->IsEmpty() ? QString() : nfe->Fields(0)->AsString();
            const QString serie = nfe->IsEmpty() ? QString() : nfe->Fields(1)->AsString();
            if (remetente.isEmpty())
                LogGerenciador(QStringLiteral("É necessário informar o email do remetente(Processo Notificação 1) para a NFe ") + nota
                                   + QStringLiteral(" série ") + serie,
                               ui::clRed);
            // Tested apart from the sender, so when both are missing the log gets both lines in
            // the same pass, before the flag silences the following titles.
            if (destinatarios.trimmed().isEmpty())
                LogGerenciador(QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) "
                                              "para a NFe ")
                                   + nota + QStringLiteral(" série ") + serie,
                               ui::clRed);
            // Set only after something was really logged. A title handled without a log does not
            // use up the one message.
            problemaNotificacaoInformado = true;
        }
        return false;
    }

    core::Owned<TF_Notify> notify(core::Create<TF_Notify>(this));
    TEntidade entidade;
    entidade.idEntidade = campo("ID_ENTIDADE");
    // Pairs of placeholder and query column. RAZAO_SOCIAL without a prefix is the customer's name,
    // since the select renames only the company's columns.
    const std::pair<const char*, const char*> tags[] = {
        {"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"},       {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
        {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"}, {"<EMPRESA_CEP>", "EMPRESA_CEP"},
        {"<EMPRESA_UF>", "EMPRESA_UF"},           {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"},
        {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"},       {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL"},
    };
    for (const auto& [variavel, coluna] : tags)
        entidade.adicionarTag(QString::fromLatin1(variavel), texto(coluna));
    // Nothing here works out overdue, open or credit figures, so these tags are registered with an
    // empty value.
    for (const char* vazia : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
                              "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
                              "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
        entidade.adicionarTag(QString::fromLatin1(vazia), QString());
    entidade.adicionarTag(QStringLiteral("<TITULO_DATA_VENCIMENTO>"), texto("DATA_VENCIMENTO"));
    entidade.adicionarTag(QStringLiteral("<TITULO_NUMERO_NOTA>"), texto("NOTA_SAIDA"));

    TNotificacoes notificacao;
    // The key and the table name together tie the notification to its title.
    notificacao.chave = SequencialTitulo;
    notificacao.tabela = QStringLiteral("NORIX_FIN.TITULO_RECEBER");
    notificacao.remetente = remetente;
    notificacao.destinatario = destinatarios;
    notificacao.assunto = campo("ASSUNTO");
    notificacao.mensagem = campo("MENSAGEM");
    notificacao.nome = campo("RAZAO_SOCIAL");
    notificacao.codigoEmpresa = campo("CODIGO_EMPRESA");
    notificacao.idProcesso = campo("ID_PROCESSO_NOTIFICACAO");
    // Only the address is stored. entidade, like anexo below, is a local object that must live
    // until notificar has returned, which is why both are declared at function level and not
    // inside a block.
    notificacao.Entidade = &entidade;
    TAnexo anexo;
    // A path from the caller wins over the stored boleto. If both are empty the notification still
    // goes out, without an attachment and without the LISTA_ANEXO tag.
    const QString caminho = Caminho.isEmpty() ? carregarBoleto(SequencialTitulo) : Caminho;
    if (!caminho.isEmpty()) {
        anexo.nomeArquivo = QFileInfo(caminho).fileName();
        anexo.caminhoArquivo = caminho;
        anexo.tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(caminho);
        notificacao.ListaAnexos.push_back(&anexo);
        entidade.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), anexo.nomeArquivo);
    }
    return notify->notificar({notificacao});
}
