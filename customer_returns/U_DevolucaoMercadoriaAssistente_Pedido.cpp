// The re-invoicing order of a goods return as a record of the assistant: the query that reads an
// order with the names beside its codes, the defaults and numbering of a new order, its update
// statements and the checks before every post.
#include "customer_returns/RegrasPedido.h"
#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"

using namespace devolucao_venda;

namespace {

// One branch of the order query; the second reads the sales team.
QString RamoPedido(bool comEquipe)
{
    // Both branches must give the same columns in the same order, as CriaPedido joins them with
    // UNION ALL; without a team the two team columns are therefore empty strings. The tests on
    // ID_EQUIPE_VENDA exclude each other, so an order comes from one branch only. VALOR_TOTAL
    // multiplies unit items by net weight: 10 units of 2.5 at 4.00 give 100.00, while 10 in
    // another measure at 4.00 give 40.00. PESO takes the quantity itself for measure 'P' and net
    // weight times quantity otherwise.
    return QStringLiteral(
               "SELECT P.*, TRUNC(P.DATA_EMISSAO) EMISSAO, R.NOME REGIAO_VENDA,\n"
               "       EC.CODIGO_ENTIDADE CODIGO_ENTIDADE_CLIENTE, EC.CPF_CNPJ CGC_CLIENTE,\n"
               "       EC.FANTASIA NOME_FANTASIA_CLIENTE, EC.NOME RAZAO_SOCIAL_CLIENTE,\n"
               "       C.SEQUENCIAL_SITUACAO_CLIENTE, C.SEQUENCIAL_TABELA_PRECO TABELA_CLIENTE,\n"
               "       S.DESCRICAO DESCRICAO_SITUACAO_CLIENTE, T.NUMERO_TABELA, T.DESCRICAO DESCRICAO_TABELA_PRECO,\n"
               "       CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,\n"
               "       ER.CODIGO_ENTIDADE CODIGO_ENTIDADE_REPRESENTANTE, ER.NOME RAZAO_SOCIAL_REPRESENTANTE,\n"
               "       ER.FANTASIA NOME_FANTASIA_REPRESENTANTE, ESP.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"
               "       CAT.DESCRICAO DESCRICAO_CATEGORIA,\n"
               "       (SELECT NVL(SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', I.QUANTIDADE * PR.PESO_LIQUIDO * I.VALOR_UNITARIO,\n"
               "                              I.QUANTIDADE * I.VALOR_UNITARIO)), 0)\n"
               "          FROM NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PRODUTO PR\n"
               "         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "           AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) VALOR_TOTAL,\n"
               "       NVL((SELECT MAX(X.PEDIDO_MINIMO) FROM NORIX_FIN.ESPECIE_COBRANCA_REPRES X\n"
               "             WHERE X.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
               "               AND X.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA), 0) PEDIDO_MINIMO,\n"
               "       (SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) QUANTIA_ITENS,\n"
               "       (SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) NOTA_SAIDA,\n"
               "       (SELECT NVL(SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'P', I.QUANTIDADE, PR.PESO_LIQUIDO * I.QUANTIDADE)), 0)\n"
               "          FROM NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PRODUTO PR\n"
               "         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "           AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) PESO,\n"
               "       (SELECT RO.NUMERO_LACRE FROM NORIX_VEN.ROMANEIO RO\n"
               "         WHERE RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO) NUMERO_LACRE,\n"
               "       EMP.RAZAO_SOCIAL,\n"
               "       (SELECT SC.DESCRICAO FROM NORIX_VEN.SECAO_COMERCIAL SC\n"
               "         WHERE SC.ID_SECAO_COMERCIAL = P.ID_SECAO_COMERCIAL) DESCRICAO_SECAO_COMERCIAL,\n"
               "       REP.PERCENTUAL_LIMITE_PEDIDO,\n")
           + (comEquipe ? QStringLiteral("       EQ.CODIGO_EQUIPE_VENDA, EQ.DESCRICAO DESCRICAO_EQUIPE_VENDA\n")
                        : QStringLiteral("       '' CODIGO_EQUIPE_VENDA, '' DESCRICAO_EQUIPE_VENDA\n"))
           + QStringLiteral(
               "  FROM NORIX_VEN.PEDIDO P, NORIX_FIN.REPRESENTANTE REP, NORIX_VEN.ENTIDADE ER, NORIX_FIN.CLIENTE C,\n"
               "       NORIX_VEN.ENTIDADE EC, NORIX_VEN.TABELA_PRECO T, NORIX_VEN.CONDICAO_PAGAMENTO CP,\n"
               "       NORIX_VEN.CATEGORIA_PEDIDO CAT, NORIX_FIN.SITUACAO_CLIENTE S, NORIX_FIN.ESPECIE_COBRANCA ESP,\n"
               "       NORIX_FIN.REGIAO_VENDA R, NORIX_FIS.EMPRESA EMP")
           + (comEquipe ? QStringLiteral(", NORIX_VEN.EQUIPE_VENDA EQ\n") : QStringLiteral("\n"))
           + QStringLiteral(
               " WHERE P.SEQUENCIAL_PEDIDO > 0\n"
               "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
               "   AND REP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
               "   AND ER.ID_ENTIDADE = REP.ID_ENTIDADE\n"
               "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
               "   AND EC.ID_ENTIDADE = C.ID_ENTIDADE\n"
               "   AND T.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO\n"
               "   AND CP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
               "   AND CAT.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
               "   AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
               "   AND ESP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
               "   AND R.SEQUENCIAL_REGIAO_VENDA = P.SEQUENCIAL_REGIAO_VENDA\n"
               "   AND EMP.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n")
           + (comEquipe ? QStringLiteral("   AND P.ID_EQUIPE_VENDA IS NOT NULL\n"
                                         "   AND EQ.ID_EQUIPE_VENDA = P.ID_EQUIPE_VENDA\n")
                        : QStringLiteral("   AND P.ID_EQUIPE_VENDA IS NULL\n"));
}

// Shows the message and then leaves through Abort, so it never returns to its caller. The checks
// in Q_PedidoBeforePost rely on this: they have no return after it, and the lines that follow may
// assume that the check passed.
void Recusa(const QString& mensagem, ui::TMsgDlgType tipo)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    core::Abort();
}

} // namespace

// Builds the order record once: query, events, update statements and data source, with the
// assistant as owner. It has to run before AbrePedido and before step D, which both use Q_Pedido.
void TF_DevolucaoMercadoriaAssistente::CriaPedido()
{
    // The outer levels add what depends on the computed columns. With a minimum of 500, a total of
    // 480 gives SITUACAO_PEDIDO 'E' and a total of 500 gives 'C', but an order without items is
    // 'E' even when the minimum is 0. An outgoing note is tested before the shipment, so an
    // invoiced order reads 'FATURADO' whatever its shipment. The last condition drops orders in
    // situation 'C' and keeps those whose situation is null.
    Q_Pedido = CriaQuery(this, QStringLiteral("Q_Pedido"),
                         QStringLiteral("SELECT /* PRG #5123 */ X.*, SUM(X.VALOR_TOTAL) OVER () VALOR_TOTAL_GERAL,\n"
                                        "       SUM(X.PESO) OVER () TOTAL_PESO, COUNT(*) OVER () TOTAL_PEDIDO\n"
                                        "  FROM (SELECT U.*,\n"
                                        "               CASE WHEN U.QUANTIA_ITENS > 0 AND U.VALOR_TOTAL >= U.PEDIDO_MINIMO\n"
                                        "                    THEN 'C' ELSE 'E' END SITUACAO_PEDIDO,\n"
                                        "               CASE WHEN U.NOTA_SAIDA > 0 THEN 'FATURADO'\n"
                                        "                    WHEN U.SEQUENCIAL_ROMANEIO IS NULL THEN 'ABERTO'\n"
                                        "                    ELSE 'EXPEDIDO' END CONDICAO_PEDIDO\n"
                                        "          FROM (")
                             + RamoPedido(false) + QStringLiteral("         UNION ALL\n") + RamoPedido(true)
                             + QStringLiteral(") U) X\n WHERE NVL(X.SITUACAO, 'A') <> 'C'"));
    // A post stays in the client's cache, and the statements of UPD_Pedido run only when the
    // cached updates are applied. The query joins many tables and a union, so it could not be
    // written back without them.
    Q_Pedido->CachedUpdates = true;
    // The formats are set on the fields found after each opening. FindField gives null for a
    // missing column, which is then skipped instead of raising an error.
    Q_Pedido->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_TOTAL", "VALOR_TOTAL_GERAL"})
            if (db::TField* f = d.FindField(QLatin1String(c)))
                f->DisplayFormat = QStringLiteral(",0.00");
        if (db::TField* f = d.FindField(QStringLiteral("TOTAL_PESO")))
            f->DisplayFormat = QStringLiteral(",0.0");
    };
    // These two hooks carry the rules of the record: an insert gets its number and defaults, and
    // each post, of a new or a changed order, passes the checks.
    Q_Pedido->AfterInsert = [this](db::TDataSet& d) { Q_PedidoAfterInsert(d); };
    Q_Pedido->BeforePost = [this](db::TDataSet& d) { Q_PedidoBeforePost(d); };

    UPD_Pedido = new db::TUpdateSQL(this);
    UPD_Pedido->SetName(QStringLiteral("UPD_Pedido"));
    // The parameters carry the names of the fields of Q_Pedido, from which they are filled, and
    // the names and totals read beside the codes are not written. Null discounts are stored as 0
    // and an empty client order number as 'S/N'.
    UPD_Pedido->InsertSQL.SetText(QStringLiteral(
        "INSERT /* PRG #5123 */ INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO,\n"
        "  SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
        "  CODIGO_REPRESENTANTE, DATA_CHEGADA, DESCONTO_PROMOCIONAL, DESCONTO_CONCEDIDO, DESCONTO_DUPLICATA,\n"
        "  DESCONTO_ESPECIAL, PEDIDO_CLIENTE, OBSERVACAO, OBSERVACAO_NOTA, USUARIO_DIGITACAO, FORMA_PEDIDO,\n"
        "  ID_ESPECIE_COBRANCA, SITUACAO, MERCADO, ORDEM_CARREGAMENTO, SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO,\n"
        "  DATA_ENTREGA, ID_SECAO_COMERCIAL, ID_EQUIPE_VENDA)\n"
        "VALUES (:SEQUENCIAL_PEDIDO, :NUMERO_PEDIDO, :CODIGO_EMPRESA, :DATA_EMISSAO, :SEQUENCIAL_CATEGORIA_PEDIDO,\n"
        "  :CODIGO_CLIENTE, :SEQUENCIAL_TABELA_PRECO, :SEQUENCIAL_CONDICAO_PAGAMENTO, :CODIGO_REPRESENTANTE,\n"
        "  :DATA_CHEGADA, NVL(:DESCONTO_PROMOCIONAL, 0), NVL(:DESCONTO_CONCEDIDO, 0), NVL(:DESCONTO_DUPLICATA, 0),\n"
        "  NVL(:DESCONTO_ESPECIAL, 0), NVL(:PEDIDO_CLIENTE, 'S/N'), :OBSERVACAO, :OBSERVACAO_NOTA, :USUARIO_DIGITACAO,\n"
        "  :FORMA_PEDIDO, :ID_ESPECIE_COBRANCA, :SITUACAO, :MERCADO, :ORDEM_CARREGAMENTO, :SEQUENCIAL_REGIAO_VENDA,\n"
        "  :DATA_CANCELAMENTO, :DATA_ENTREGA, :ID_SECAO_COMERCIAL, :ID_EQUIPE_VENDA)"));
    // Company, order number, situation and loading order are missing from this list: they are
    // written at the insert, and a later change to them in the record does not reach the table.
    // The OLD_ parameter holds the key as it was read, so the row is found by its stored key.
    UPD_Pedido->ModifySQL.SetText(QStringLiteral(
        "UPDATE /* PRG #5123 */ NORIX_VEN.PEDIDO SET DATA_EMISSAO = :DATA_EMISSAO,\n"
        "  SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE = :CODIGO_CLIENTE,\n"
        "  SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
        "  CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE, COMISSAO = NVL(:COMISSAO, 0), DATA_CHEGADA = :DATA_CHEGADA,\n"
        "  SEQUENCIAL_COTA = :SEQUENCIAL_COTA, SEQUENCIAL_REDESPACHO = :SEQUENCIAL_REDESPACHO,\n"
        "  DESCONTO_PROMOCIONAL = NVL(:DESCONTO_PROMOCIONAL, 0), DESCONTO_CONCEDIDO = NVL(:DESCONTO_CONCEDIDO, 0),\n"
        "  DESCONTO_DUPLICATA = NVL(:DESCONTO_DUPLICATA, 0), DESCONTO_ESPECIAL = NVL(:DESCONTO_ESPECIAL, 0),\n"
        "  PEDIDO_CLIENTE = NVL(:PEDIDO_CLIENTE, 'S/N'), PREFERENCIA_FATURAMENTO = :PREFERENCIA_FATURAMENTO,\n"
        "  MERCADO = NVL(:MERCADO, 'I'), OBSERVACAO = :OBSERVACAO, OBSERVACAO_NOTA = :OBSERVACAO_NOTA,\n"
        "  VALOR_FRETE = :VALOR_FRETE, CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,\n"
        "  CODIGO_NATUREZA_REMESSA = :CODIGO_NATUREZA_REMESSA, USUARIO_DIGITACAO = :USUARIO_DIGITACAO,\n"
        "  FORMA_PEDIDO = :FORMA_PEDIDO, ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA,\n"
        "  SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO = :DATA_CANCELAMENTO,\n"
        "  DATA_ENTREGA = :DATA_ENTREGA, ID_SECAO_COMERCIAL = :ID_SECAO_COMERCIAL, ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA\n"
        " WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO"));
    UPD_Pedido->DeleteSQL.SetText(QStringLiteral(
        "DELETE /* PRG #5123 */ FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO"));
    // Without this link the cached changes would have no statements to be applied with.
    Q_Pedido->SetUpdateObject(UPD_Pedido);
    DS_Pedido = CriaFonte(this, QStringLiteral("DS_Pedido"), Q_Pedido);
}

// Closing first makes the query run again for the new key. The result is empty when the order is
// in situation 'C' or when one of the joined rows is missing, for instance its region or its
// payment condition, because all the joins are inner ones.
void TF_DevolucaoMercadoriaAssistente::AbrePedido(double sequencialPedido)
{
    Q_Pedido->Close();
    Q_Pedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(sequencialPedido);
    Q_Pedido->Open();
}

// Runs as soon as a new record is started, before the user has typed anything: it draws the
// order's key and fills the fixed values. A number drawn from a sequence is not given back, so an
// abandoned entry leaves a gap.
void TF_DevolucaoMercadoriaAssistente::Q_PedidoAfterInsert(db::TDataSet& d)
{
    // Each company may name its own sequence in its parameters. With no name there, the common one
    // is used.
    QString sequencia = Valor(QStringLiteral("SELECT sq_pedido FROM norix_ven.parametros WHERE codigo_empresa = :empresa"),
                              {{"empresa", contexto_.Empresa}})
                            .toString();
    if (sequencia.isEmpty())
        sequencia = QStringLiteral("Norix_Ven.SQ_Pedido");
    // Kept in a member as well as in the record, because step E needs the number as its
    // destination after the entry window has closed.
    pedido = U_NORIX::ProximaSequencia(sequencia);
    d.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetValue(pedido);
    d.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(contexto_.Empresa);
    d.FieldByName(QStringLiteral("USUARIO_DIGITACAO"))->SetValue(U_NORIX::UsuarioBanco());
    d.FieldByName(QStringLiteral("MERCADO"))->SetValue(QStringLiteral("I"));
    d.FieldByName(QStringLiteral("SITUACAO"))->SetValue(QStringLiteral("A"));
    // One reading of the date serves both fields, so they cannot differ when the entry starts
    // around midnight.
    const QVariant hoje = QVariant::fromValue(core::Date());
    d.FieldByName(QStringLiteral("DATA_CHEGADA"))->SetValue(hoje);
    d.FieldByName(QStringLiteral("DATA_EMISSAO"))->SetValue(hoje);
    // The visible number is the key written as whole digits: 10457.0 becomes "10457".
    d.FieldByName(QStringLiteral("NUMERO_PEDIDO"))->SetValue(QString::number(qint64(pedido)));
    d.FieldByName(QStringLiteral("ORDEM_CARREGAMENTO"))->SetValue(0);

    // A setting that is missing or is not a number converts to 0, and then no occurrence is
    // recorded.
    v_controla_numeracao_pedido = U_NORIX::LeConfiguracao(QStringLiteral("controla_numeracao_pedido")).toInt();
    if (v_controla_numeracao_pedido == 1) {
        // This insert is sent to the server at once, while the order itself is still being entered
        // and will wait in the cache after its post. It has its own key from its own sequence and
        // refers to the order by the number just drawn.
        core::Owned<db::TQuery> ocorrencia(CriaQuery(nullptr, QStringLiteral("I_OcorrenciaPedido"), QStringLiteral(
            "begin\n"
            "  insert into norix_ven.ocorrencia_pedido (id_ocorrencia_pedido, sequencial_pedido, codigo_empresa,\n"
            "    usuario_ult_alt_pedido, data_ult_alteracao, DATA_PEDIDO, status_pedido, status_faturamento)\n"
            "  values (:id_ocorrencia_pedido, :sequencial_pedido, :codigo_empresa, :usuario_ult_alt_pedido,\n"
            "    sysdate, sysdate, 0, 0);\n"
            "end;")));
        ocorrencia->ParamByName(QStringLiteral("id_ocorrencia_pedido"))
            ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_VEN.SQ_OCORRENCIA_PEDIDO")));
        ocorrencia->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
        ocorrencia->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(contexto_.Empresa);
        ocorrencia->ParamByName(QStringLiteral("usuario_ult_alt_pedido"))->SetAsString(U_NORIX::UsuarioBanco());
        ocorrencia->ExecSQL();
    }
}

// Every failure shows its message (or asks) and cancels the post; the record keeps the values the
// earlier steps set.
void TF_DevolucaoMercadoriaAssistente::Q_PedidoBeforePost(db::TDataSet& d)
{
    // Shortens the field access for the steps below. It holds the dataset by reference, so it
    // reads the values of the moment, including those an earlier step has just set.
    const auto campo = [&d](const char* nome) { return d.FieldByName(QLatin1String(nome)); };
    // Client, representative and company are read once for all the checks; no step below changes
    // them. Other fields are filled on the way and checked later, so the order of the steps
    // matters: the region of step 5 is tested in step 12, and the price table found in step 8 is
    // tested in step 9.
    const QVariant cliente = campo("CODIGO_CLIENTE")->Value();
    const QVariant agente = campo("CODIGO_REPRESENTANTE")->Value();
    const QVariant empresa = campo("CODIGO_EMPRESA")->Value();
    const QString usuario = U_NORIX::UsuarioBanco();

    // 1.
    campo("FORMA_PEDIDO")->SetValue(Valor(QStringLiteral(
        "SELECT VENDA_PADRAO FROM NORIX_FIN.REPRESENTANTE WHERE CODIGO_REPRESENTANTE = :agente"), {{"agente", agente}}));
    // 2.
    if (d.State() == db::dsInsert
        && Existe(QStringLiteral("SELECT 1 FROM NORIX_VEN.PEDIDO WHERE CODIGO_CLIENTE = :cliente "
                                 "   AND TRUNC(DATA_EMISSAO) = TRUNC(SYSDATE)"),
                  {{"cliente", cliente}})
        && ui::MessageDlg(QStringLiteral("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?"),
                          ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        core::Abort();
    // 3.
    if (ClienteBloqueado(cliente))
        Recusa(QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"), ui::mtError);
    // 4.
    if (!ClienteDoRepresentante(cliente, agente))
        Recusa(QStringLiteral("Esse Cliente não é desse Representante!"), ui::mtError);
    // 5.
    if (campo("SEQUENCIAL_REGIAO_VENDA")->AsFloat() == 0) {
        // A region typed by the user is kept; only an empty or zero one is replaced by the region
        // of the client.
        const QVariant regiao = Valor(QStringLiteral(
            "SELECT SEQUENCIAL_REGIAO_VENDA FROM NORIX_FIN.CLIENTE WHERE CODIGO_CLIENTE = :cliente"), {{"cliente", cliente}});
        // Null and 0 both count as no region. If the order has 0 and the client has 7, the order
        // gets 7; if the client has 0 too, the post is refused.
        if (Nulo(regiao) || regiao.toDouble() == 0)
            Recusa(QStringLiteral(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o "
                                  "cliente ou informe uma região \r na tela de seleção de pedidos."),
                   ui::mtInformation);
        campo("SEQUENCIAL_REGIAO_VENDA")->SetValue(regiao);
    }
    // 6.
    const QString filtro = regrasPedido.filtroDigitacao;
    // The entry window may have set a function that puts the focus on the team field, and without
    // one the call does nothing. It must be called before Recusa, which does not come back.
    const auto focaEquipe = [this] {
        if (regrasPedido.focaEquipeVenda)
            regrasPedido.focaEquipeVenda();
    };
    // Teams matter only in filter mode "E". In the other modes the team is removed, so the order
    // is later read by the branch of the query without a team.
    if (filtro != QLatin1String("E")) {
        campo("ID_EQUIPE_VENDA")->Clear();
    } else {
        // An empty code and "0" both mean that no team was given. The code then decides the way: a
        // given one is checked, a missing one is searched among the user's teams.
        const QString codigo = campo("CODIGO_EQUIPE_VENDA")->AsString();
        // The join limits the teams to those the user is registered for. Both ways below use this
        // text, one with a condition on the code added.
        const QString equipesDoUsuario = QStringLiteral(
            "SELECT E.ID_EQUIPE_VENDA, E.CODIGO_EQUIPE_VENDA, E.DESCRICAO FROM NORIX_VEN.EQUIPE_VENDA E, "
            "       NORIX_VEN.EQUIPE_VENDA_USUARIO U "
            " WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = :usuario");
        const QString aspas = QStringLiteral("\"") + usuario + QStringLiteral("\"");
        if (!codigo.isEmpty() && codigo != QLatin1String("0")) {
            const QVariantMap equipe = Linha(equipesDoUsuario + QStringLiteral(" AND E.CODIGO_EQUIPE_VENDA = :codigo"),
                                             {{"usuario", usuario}, {"codigo", codigo}});
            // An empty row covers two cases, a code that does not exist and a team the user is not
            // registered for, which is why the message names both.
            if (equipe.isEmpty()) {
                focaEquipe();
                Recusa(QStringLiteral("O usuário") + aspas + QStringLiteral(" não possui permissão de cadastro de pedidos\r"
                                                                            "na Equipe de Venda informada ou a equipe de "
                                                                            "venda não existe.\r\rInforme uma Equipe de "
                                                                            "Venda válida!"),
                       ui::mtInformation);
            }
            // The user gives only the code, so the key that is stored and the description that is
            // shown are taken from the row found.
            campo("ID_EQUIPE_VENDA")->SetValue(equipe.value(QStringLiteral("ID_EQUIPE_VENDA")));
            campo("DESCRICAO_EQUIPE_VENDA")->SetValue(equipe.value(QStringLiteral("DESCRICAO")));
        } else {
            auto equipes = AbreConsulta(equipesDoUsuario, {{"usuario", usuario}});
            // The count decides: with no team the post is refused, with one the team is filled in
            // without asking, and with two or more the user has to name one.
            const int quantas = equipes->RecordCount();
            if (quantas == 0)
                Recusa(QStringLiteral("O usuário") + aspas + QStringLiteral(" não possui permissão de cadastro de pedidos\r"
                                                                            "em nenhuma Equipe de Venda. Complemente o "
                                                                            "cadastro de Equipe de Vendas por usuários."),
                       ui::mtInformation);
            if (quantas > 1) {
                focaEquipe();
                Recusa(QStringLiteral("O usuário") + aspas + QStringLiteral(" possui permissão de cadastro de pedidos \r"
                                                                            "em várias Equipes de Vendas. Informe a "
                                                                            "Equipe de Vendas para continuar."),
                       ui::mtInformation);
            }
            // Reached only with exactly one team, since both refusals above leave the method. Key,
            // code and description are all set because none was given.
            equipes->First();
            campo("ID_EQUIPE_VENDA")->SetValue(equipes->FieldByName(QStringLiteral("ID_EQUIPE_VENDA"))->Value());
            campo("CODIGO_EQUIPE_VENDA")->SetValue(equipes->FieldByName(QStringLiteral("CODIGO_EQUIPE_VENDA"))->Value());
            campo("DESCRICAO_EQUIPE_VENDA")->SetValue(equipes->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        }
    }
    // 7.
    const QVariant filtroCategoria = Valor(QStringLiteral(
        "SELECT /*PRG# 0263*/ FILTRO_CATEGORIA_PEDIDO FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa"),
        {{"empresa", empresa}});
    // A company without this parameter is treated as mode 0, the rule by representative.
    const int modoCategoria = Nulo(filtroCategoria) ? 0 : filtroCategoria.toInt();
    // Text that goes inside the IN of the query below, chosen by mode. The switch that follows
    // only selects the message for that mode, apart from its default, which refuses the post
    // before the text is used.
    const QString lista = CategoriasPermitidas(modoCategoria);
    QString mensagemCategoria;
    switch (modoCategoria) {
    case 0:
        mensagemCategoria = QStringLiteral(
            "Esta não é uma Categoria válida para o Agente, ou não permitida para a Empresa do Pedido!");
        break;
    case 1:
        mensagemCategoria = QStringLiteral(
            "Esta não é uma Categoria válida para o Cliente, ou não permitida para a Empresa do Pedido!!");
        break;
    // Modes 2 and 3 differ only in the list of categories; their message is the same.
    case 2:
    case 3:
        mensagemCategoria = QStringLiteral(
            "Esta não é uma Categoria válida para o Agente/Cliente, ou não permitida para a Empresa do Pedido!!");
        break;
    default:
        // No category rule exists for other values: the configuration is refused, not guessed.
        Recusa(QStringLiteral("Filtro de categoria de pedido %1 inválido nos parâmetros da empresa!").arg(modoCategoria),
               ui::mtError);
    }
    // The category must pass two tests: it is in the list of its mode, and it is open to the
    // company. A null or zero PERMISSAO_EMPRESA opens it to every company; with another value a
    // row for this company is needed in CATEGORIA_PEDIDO_EMPRESA.
    core::Owned<db::TQuery> categoria(CriaQuery(nullptr, QStringLiteral("Q_Categoria"), QStringLiteral(
        "SELECT 1 FROM NORIX_VEN.CATEGORIA_PEDIDO C\n"
        " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :categoria\n"
        "   AND C.SEQUENCIAL_CATEGORIA_PEDIDO IN (") + lista + QStringLiteral(")\n"
        "   AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0\n"
        "        OR EXISTS (SELECT 1 FROM NORIX_VEN.CATEGORIA_PEDIDO_EMPRESA E\n"
        "                    WHERE E.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO\n"
        "                      AND E.CODIGO_EMPRESA = :empresa))")));
    categoria->ParamByName(QStringLiteral("categoria"))->SetAsFloat(campo("SEQUENCIAL_CATEGORIA_PEDIDO")->AsFloat());
    categoria->ParamByName(QStringLiteral("empresa"))->SetAsFloat(empresa.toDouble());
    // The list may bring parameters of its own for the representative and the client, so this call
    // has to stand between the creation of the text and Open.
    LigaCategorias(*categoria, agente, cliente);
    categoria->Open();
    if (categoria->IsEmpty())
        Recusa(mensagemCategoria, ui::mtInformation);
    // 8.
    const bool descentralizada = Valor(QStringLiteral(
        "SELECT tabela_preco_descentralizada FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa"),
        {{"empresa", empresa}}).toInt() == 1;
    // The user works with the table's number, and the order stores its key, which is looked up
    // again at each post. With decentralised tables the company is part of the search, as the same
    // number may then exist in several companies: table 10 of company 1 and table 10 of company 2
    // have different keys.
    campo("SEQUENCIAL_TABELA_PRECO")->SetValue(
        descentralizada ? Valor(QStringLiteral("SELECT SEQUENCIAL_TABELA_PRECO FROM NORIX_VEN.TABELA_PRECO "
                                               " WHERE NUMERO_TABELA = :numero AND CODIGO_EMPRESA = :empresa"),
                                {{"numero", campo("NUMERO_TABELA")->Value()}, {"empresa", empresa}})
                        : Valor(QStringLiteral("SELECT SEQUENCIAL_TABELA_PRECO FROM NORIX_VEN.TABELA_PRECO "
                                               " WHERE NUMERO_TABELA = :numero"),
                                {{"numero", campo("NUMERO_TABELA")->Value()}}));
    // 9.
    if (regrasPedido.tabelaPrecoHabilitada
        && !Existe(QStringLiteral("SELECT 1 FROM NORIX_VEN.TABELA_PRECO_REPRESENTANTE R, NORIX_VEN.TABELA_PRECO T "
                                  " WHERE R.SEQUENCIAL_TABELA_PRECO = :tabela AND R.CODIGO_REPRESENTANTE = :agente "
                                  "   AND T.SEQUENCIAL_TABELA_PRECO = R.SEQUENCIAL_TABELA_PRECO "
                                  "   AND (:descentralizada = 0 OR T.CODIGO_EMPRESA = :empresa)"),
                   {{"tabela", campo("SEQUENCIAL_TABELA_PRECO")->Value()}, {"agente", agente},
                    {"descentralizada", descentralizada ? 1 : 0}, {"empresa", empresa}}))
        Recusa(QStringLiteral("Essa Tabela de Preço não pertence a este Representante!"), ui::mtError);
    // 10.
    campo("SEQUENCIAL_CONDICAO_PAGAMENTO")->SetValue(Valor(QStringLiteral(
        "SELECT SEQUENCIAL_CONDICAO_PAGAMENTO FROM NORIX_VEN.CONDICAO_PAGAMENTO WHERE CODIGO_CONDICAO_PAGAMENTO = :codigo"),
        {{"codigo", campo("CODIGO_CONDICAO_PAGAMENTO")->Value()}}));
    // The permission hangs on the client's situation and not on the client: a client in situation
    // 3 needs a row that joins situation 3 with the chosen condition. The key tested is the one
    // just found from the condition's code.
    if (!Existe(QStringLiteral("SELECT 1 FROM NORIX_FIN.CONDICAO_SITUACAO S, NORIX_FIN.CLIENTE C "
                               " WHERE C.CODIGO_CLIENTE = :cliente "
                               "   AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE "
                               "   AND S.SEQUENCIAL_CONDICAO_PAGAMENTO = :condicao"),
                {{"cliente", cliente}, {"condicao", campo("SEQUENCIAL_CONDICAO_PAGAMENTO")->Value()}}))
        Recusa(QStringLiteral("Esta Condição de Pagamento não é autorizada para este Cliente!"), ui::mtError);
    // 11.
    const QVariant especie = campo("ID_ESPECIE_COBRANCA")->Value();
    // One flag chooses both the rule and its message: when it is not 0 the collection kind is
    // checked for the client, otherwise for the representative.
    if (!EspecieAutorizada(regrasPedido.especiePagamentoCliente != 0, cliente, agente, especie))
        Recusa(regrasPedido.especiePagamentoCliente != 0
                   ? QStringLiteral("Essa Espécie de Pagamento não é autorizada para este Cliente!")
                   : QStringLiteral("Essa Espécie de Pagamento não é desse Representante!"),
               ui::mtError);
    // 12.
    if (filtro == QLatin1String("R")
        && !Existe(QStringLiteral("SELECT 1 FROM NORIX_FIN.REGIAO_REPRESENTANTE R, NORIX_FIN.REGIAO_VENDA V "
                                  " WHERE R.CODIGO_REPRESENTANTE = :agente AND R.SEQUENCIAL_REGIAO_VENDA = :regiao "
                                  "   AND V.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA "
                                  "   AND (:visualizar <> 0 OR EXISTS (SELECT 1 FROM NORIX_FIN.REGIAO_USUARIO U "
                                  "        WHERE U.SEQUENCIAL_REGIAO_VENDA = V.SEQUENCIAL_REGIAO_VENDA "
                                  "          AND U.USERNAME = :usuario))"),
                   {{"agente", agente}, {"regiao", campo("SEQUENCIAL_REGIAO_VENDA")->Value()},
                    {"visualizar", regrasPedido.visualizarPedidos}, {"usuario", usuario}}))
        Recusa(QStringLiteral("Este não é um agente válido! "), ui::mtInformation);
    // 13. The client's own code against the agent's own code (the record holds both).
    if (!ClienteDoRepresentante(cliente, agente))
        Recusa(QStringLiteral("Este Cliente não pertence ao Agente informado! "), ui::mtInformation);
    // 15 before 14: a refused section must not leave the order in the key list.
    const QVariant secao = campo("ID_SECAO_COMERCIAL")->Value();
    // The section is checked only when one was given and the client has sections registered. For a
    // client with sections 2 and 5, a 5 is kept and a 7 is refused.
    if (!Nulo(secao)
        && Existe(QStringLiteral("SELECT 1 FROM norix_ven.secao_comercial_cliente WHERE codigo_cliente = :cliente"),
                  {{"cliente", cliente}})) {
        // The outer test has shown that the client has some section; this one asks whether the
        // given section is among them.
        if (!Existe(QStringLiteral("SELECT 1 FROM norix_ven.secao_comercial_cliente WHERE codigo_cliente = :cliente "
                                   "   AND id_secao_comercial = :secao"),
                    {{"cliente", cliente}, {"secao", secao}}))
            Recusa(QStringLiteral("Seção inválida para o cliente informado !"), ui::mtError);
    } else {
        // Reached when no section was given or the client has none registered. A 7 given for a
        // client without sections is thus removed without a message, and the post goes on.
        campo("ID_SECAO_COMERCIAL")->Clear();
    }
    // 14.
    U_NORIX::InsereClausulaIn(0, campo("SEQUENCIAL_PEDIDO")->AsFloat());
}
