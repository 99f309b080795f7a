// The save rules of a receivable title: the events of the list's query Q_Titulo_Receber, which
// every window that edits a title goes through. Before a post they check the account, cost object,
// parties, supplier-advance reimbursement and issue date and fill the derived columns; after it they
// tie the title to the invoice or CT-e it was made for and move its due date to a business day.
#include "globals/U_NORIX.h"
#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/ui/Application.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

#include <cmath>

using namespace U_NORIX;

namespace {

db::TField* F(db::TDataSet& d, const char* nome)
{
    return d.FieldByName(QLatin1String(nome));
}

// Never returns, so the code after a call runs only when the check has passed. Called from the
// before-post event, the abort is what keeps the row from being posted.
[[noreturn]] void Recusa(const QString& mensagem, ui::TMsgDlgType tipo = ui::mtError)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    core::Abort();
}

// Rounded to cents, half to even, as the advance check compares.
double Centavos(double v)
{
    return std::nearbyint(v * 100.0) / 100.0;
}

// Takes the date as a day number, the form in which AsFloat and Date().value give it, so a result
// such as hoje - dias can be formatted directly. The time of day is dropped.
QString DDMMYYYY(double data)
{
    return core::TDateTime(data).toQDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// One server block: updates the link row of (`tabela`, the key column, the title) or inserts it.
void VinculaTitulo(const QString& bloco, const QVariantMap& binds)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Vinculo"), bloco));
    for (auto it = binds.begin(); it != binds.end(); ++it) {
        db::TParam* p = q->ParamByName(it.key());
        // The type is given explicitly because a bind may be an empty QVariant, as PEDIDO is for
        // an invoice without an order, and a null value tells nothing about its type. The map's
        // keys must be the names used in the block.
        p->DataType = db::ftFloat;
        p->SetValue(it.value());
    }
    q->ExecSQL();
}

// The update runs first and its row count decides: 0 means that the pair of invoice and title has
// no row yet, and one is inserted. Saving the same title again therefore refreshes its row instead
// of adding a second. A null :PEDIDO also overwrites an order stored earlier.
const char* const VinculoNota = R"(BEGIN
  UPDATE NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER SET SEQUENCIAL_PEDIDO = :PEDIDO
   WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA AND SEQUENCIAL_TITULO_RECEBER = :TITULO;
  IF SQL%ROWCOUNT = 0 THEN
    INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER,
      SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO)
    VALUES (NORIX_FIN.SQ_RELACIONAMENTO_TITULO_RECEB.NEXTVAL, :TITULO, :NOTA, :PEDIDO);
  END IF;
END;)";

// The update sets ID_CTE to the value it already has; its purpose is the row count, which tells
// whether the link exists. If it does, the block changes nothing, otherwise it inserts the link.
const char* const VinculoCte = R"(BEGIN
  UPDATE NORIX_FIS.CTE_TITULO_RECEBER SET ID_CTE = :CTE WHERE ID_CTE = :CTE AND SEQUENCIAL_TITULO_RECEBER = :TITULO;
  IF SQL%ROWCOUNT = 0 THEN
    INSERT INTO NORIX_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER)
    VALUES (NORIX_FIS.SQ_CTE_TITULO_RECEBER.NEXTVAL, :CTE, :TITULO);
  END IF;
END;)";

} // namespace

// True only for a title being inserted, with an ORIGEM that begins with 'D' and a day limit above
// 0. A missing or empty parameter converts to 0 and so gives false, in which case
// Q_Titulo_ReceberBeforePost leaves out its date check.
bool TF_Titulo_Receber_Novo::habilitarDataEmissao(db::TDataSet& dataSet)
{
    if (dataSet.State() != db::dsInsert || !F(dataSet, "ORIGEM")->AsString().startsWith(QLatin1Char('D')))
        return false;
    const QVariant dias = BuscaValorCampo(QStringLiteral("NORIX_FIS.PARAMETRO_CONTABIL"), QStringLiteral("VALOR_N"),
                                          QStringLiteral("NOME"), QString(), QStringLiteral("p$dias_emissao_titulo_avulso"));
    return dias.toDouble() > 0;
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterInsert(db::TDataSet& DataSet)
{
    // The key is drawn when the row is created, not when it is stored, so the advance check before
    // the post and the link rows after it can already use it. CHAVE and SEQUENCIAL_TITULO_RECEBER
    // carry the same number.
    F(DataSet, "CHAVE")->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_RECEBER")));
    F(DataSet, "SEQUENCIAL_TITULO_RECEBER")->SetValue(F(DataSet, "CHAVE")->Value());
    // A list of every company ("<Todas>", 0) gives its new titles the session's company.
    const double escolhida = Combo_Empresa->KeyValue().toDouble();
    // The first nonzero company wins: the combo's, then the one the list was queried with, then
    // the session's. With the combo at 0 and the parameter at 3 the title gets company 3; with
    // both at 0 it gets EmpresaAtual().
    const double doParametro = Q_Titulo_Receber->ParamByName(QStringLiteral("EMPRESA"))->AsFloat();
    const double e = escolhida != 0 ? escolhida : doParametro;
    const QVariant empresa = e != 0 ? QVariant(e) : EmpresaAtual();
    F(DataSet, "CODIGO_EMPRESA")->SetValue(empresa);
    F(DataSet, "CODIGO_EMPRESA_LOCAL")->SetValue(empresa);
    // Assigning the field from code does not make the control lose focus, so its exit handler is
    // called by hand. It has to come after CODIGO_EMPRESA_LOCAL is filled.
    if (!notaFaturadaAberta && !AdiantamentoFornecedorDetalhe)
        Detalhe->DBEdit_EmpresaLocalExit(Detalhe->DBEdit_EmpresaLocal);
    // This is only the starting value. Code that changes ORIGEM before the post need not touch
    // MANUAL, which the before-post event works out again for an inserted row.
    F(DataSet, "ORIGEM")->SetAsString(QStringLiteral("D"));
    F(DataSet, "MANUAL")->SetAsInteger(1);
    F(DataSet, "SITUACAO_APROVACAO")->SetAsString(QStringLiteral("P"));
    F(DataSet, "DESCRICAO_SITUACAO_APROVACAO")->SetAsString(QStringLiteral("Pendente"));
    // The index comes from the company chosen above and must be set before the next two
    // assignments, because both the description and the CIFRA are looked up from it.
    F(DataSet, "CODIGO_INDICE")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("CODIGO_INDICE"),
                                                          QStringLiteral("CODIGO_EMPRESA"), QString(), empresa));
    F(DataSet, "DESCRICAO_INDICE")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                                                             QStringLiteral("CODIGO_INDICE"), QString(),
                                                             F(DataSet, "CODIGO_INDICE")->Value()));
    F(DataSet, "CIFRA")->SetAsString(Detalhe->CifraIndice(F(DataSet, "CODIGO_INDICE")->AsFloat()));
    F(DataSet, "DATA_EMISSAO")->SetAsDateTime(core::Date());
    {
        // The default kind is the one with the highest code. If the table is empty, both columns
        // stay unset and the user has to choose.
        auto q = AbreQuery(QStringLiteral("SELECT CODIGO_ESPECIE, DESCRICAO FROM NORIX_FIN.ESPECIE_TITULO WHERE "
                                          "CODIGO_ESPECIE = (SELECT MAX(CODIGO_ESPECIE) FROM NORIX_FIN.ESPECIE_TITULO)"));
        if (!q->IsEmpty()) {
            F(DataSet, "CODIGO_ESPECIE")->SetValue(q->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->Value());
            F(DataSet, "DESCRICAO_ESPECIE_TITULO")->SetValue(q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        }
    }
    F(DataSet, "VALOR_FECHAMENTO_CAMBIO")->SetAsFloat(0);
    const QVariant nacional = LeConfiguracao(QStringLiteral("MOEDA_NACIONAL"));
    // Without the setting the column stays empty; converting the missing value would otherwise ask
    // for the symbol of index 0.
    if (nacional.isValid())
        F(DataSet, "CIFRA_MOEDA_NACIONAL")->SetAsString(Detalhe->CifraIndice(nacional.toDouble()));
    F(DataSet, "NUMERO_TITULO_BANCO")->SetAsString(QStringLiteral("."));
    F(DataSet, "CHECK")->SetAsInteger(0);
}

// Checks and derived columns alternate, and the order matters where one reads what another has
// set. Each refusal ends in an abort, so the first failed check is the only one reported, and
// columns filled before it keep their new values in the row being edited.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberBeforePost(db::TDataSet& DataSet)
{
    db::TField* marca = F(DataSet, "CHECK");
    // Two kinds of post skip everything below: an edit in which CHECK differs from its old value,
    // and any post made while vSelecao is set. The after-post event clears vSelecao, so the flag
    // has to be set again for each such post.
    if ((!marca->IsNull() && marca->Value() != marca->OldValue() && DataSet.State() == db::dsEdit) || vSelecao)
        return;
    const bool insere = DataSet.State() == db::dsInsert;
    const QString origem = F(DataSet, "ORIGEM")->AsString();
    if (insere)
        F(DataSet, "MANUAL")->SetAsInteger(origem == QLatin1String("D") ? 1 : 0);
    // Placed ahead of the goods return exit so that those titles get the key of their kind as
    // well.
    F(DataSet, "SEQUENCIAL_ESPECIE_TITULO")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_TITULO"),
                                                                      QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"),
                                                                      QStringLiteral("CODIGO_ESPECIE"), QString(),
                                                                      F(DataSet, "CODIGO_ESPECIE")->Value()));
    // A goods return's title is the assistant's: it carries what the return hands over.
    if (Detalhe->titulo_devolucao)
        return;
    // The parameters depend on the company, which may differ from one title to the next, so they
    // are read again for this row before OBRIGATORIO_OBJETO_CUSTO is used below.
    Detalhe->Q_Parametro->Close();
    Detalhe->Q_Parametro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(F(DataSet, "CODIGO_EMPRESA")->Value());
    Detalhe->Q_Parametro->Open();
    // A billed title is made only for an invoice being edited: the load-based one or the stand-alone one.
    if (insere && !notaFaturadaAberta && !(avulsa && notaAvulsaAberta) && origem == QLatin1String("F"))
        Recusa(QStringLiteral("Não é possível incluir títulos com a Origem Faturamento!"), ui::mtInformation);
    // Read once and used for the description, the group check and the account checks. The
    // description is taken from the client when there is one and from the empenho only when there
    // is none.
    const QVariant empenho = F(DataSet, "CODIGO_EMPENHO")->Value();
    if (F(DataSet, "CODIGO_CLIENTE")->IsNull())
        F(DataSet, "DESCRICAO_TITULO")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                                                 QStringLiteral("CODIGO_EMPENHO"), QString(), empenho));
    else
        F(DataSet, "DESCRICAO_TITULO")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                                 QStringLiteral("CODIGO_CLIENTE"), QString(),
                                                                 F(DataSet, "CODIGO_CLIENTE")->Value()));
    // Two lookups in a chain: the empenho gives its group code, and the group gives its TIPO. If
    // either finds nothing, the text is empty, matches neither 'R' nor 'I', and the title is
    // refused.
    const QVariant grupo = BuscaValorCampo(QStringLiteral("NORIX_GER.GRUPO_EMPENHO"), QStringLiteral("TIPO"),
                                           QStringLiteral("CODIGO_GRUPO_EMPENHO"), QString(),
                                           BuscaValorCampo(QStringLiteral("NORIX_GER.EMPENHO"),
                                                           QStringLiteral("CODIGO_GRUPO_EMPENHO"),
                                                           QStringLiteral("CODIGO_EMPENHO"), QString(), empenho));
    if (grupo.toString() != QLatin1String("R") && grupo.toString() != QLatin1String("I"))
        Recusa(Detalhe->plano_contas_unificado != 0
                   ? QStringLiteral("A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !")
                   : QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"));
    // A company without a parameter row counts as not requiring a cost object. Both uses below
    // also require an insert, so this rule does not stop an edit of an existing title.
    const bool objetoObrigatorio = !Detalhe->Q_Parametro->IsEmpty()
                                   && Detalhe->Q_Parametro->FieldByName(QStringLiteral("OBRIGATORIO_OBJETO_CUSTO"))->AsInteger() == 1;
    if (Detalhe->plano_contas_unificado == 1) {
        // Has to come before Q_ContaContabil is read: the tests below take the flags and the
        // account code from that query for this empenho.
        Detalhe->verifica_conta_contabil(empenho);
        db::TQuery* conta = Detalhe->Q_ContaContabil;
        if (!conta->IsEmpty() && conta->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))->AsInteger() >= 1) {
            if (insere && objetoObrigatorio && F(DataSet, "CODIGO_OBJETO_CUSTO")->IsNull()) {
                ui::ShowMessage(QStringLiteral("Objeto de Custo Obrigatório"));
                core::Abort();
            }
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Objeto"), QStringLiteral(
                "SELECT COUNT(*) QTDE FROM NORIX_GER.OBJETO_CUSTO O JOIN NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO C ON "
                "C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO = :OBJETO "
                "AND C.CODIGO_CONTA_CONTABIL = :CONTA")));
            // CODIGO_OBJETO_CUSTO can be null, and a null value brings no type with it, so the
            // type is set by hand.
            q->ParamByName(QStringLiteral("OBJETO"))->DataType = db::ftFloat;
            q->ParamByName(QStringLiteral("OBJETO"))->SetValue(F(DataSet, "CODIGO_OBJETO_CUSTO")->Value());
            q->ParamByName(QStringLiteral("CONTA"))->SetValue(conta->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value());
            q->Open();
            if (q->FieldByName(QStringLiteral("QTDE"))->AsInteger() == 0)
                Recusa(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
        }
        // An account without cost centres keeps no cost object, so whatever was entered is cleared
        // before the row is stored.
        if (!conta->IsEmpty() && conta->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO"))->AsInteger() == 0)
            F(DataSet, "CODIGO_OBJETO_CUSTO")->Clear();
        if (empenho.isValid()) {
            // One count covers all the conditions, which is why the message names several causes.
            // The empenho must be active and financial, and its account must have no child
            // accounts. The account may belong to the title's company or to a company that has it
            // as a branch: if FILIAL lists 5 as a branch of 1, a title of company 5 may use an
            // account of company 1.
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Conta"), QStringLiteral(R"(SELECT COUNT(*) QTDE
  FROM NORIX_GER.EMPENHO E JOIN NORIX_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1
   AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                                             WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))
   AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0)")));
            q->ParamByName(QStringLiteral("EMPENHO"))->SetValue(empenho);
            q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(F(DataSet, "CODIGO_EMPRESA")->Value());
            q->Open();
            if (q->FieldByName(QStringLiteral("QTDE"))->AsInteger() == 0)
                Recusa(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                                      "É necessário configurá-la no cadastro de Plano de Contas! "));
        }
    } else if (insere && objetoObrigatorio && F(DataSet, "CODIGO_OBJETO_CUSTO")->IsNull()) {
        // Without the unified chart of accounts there is no account to compare with, so only the
        // presence of the cost object is checked.
        ui::ShowMessage(QStringLiteral("Objeto de Custo Obrigatório"));
        core::Abort();
    }
    F(DataSet, "TIPO_COBRANCA")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("TIPO"),
                                                          QStringLiteral("ID_ESPECIE_COBRANCA"), QString(),
                                                          F(DataSet, "ID_ESPECIE_COBRANCA")->Value()));
    Detalhe->ValidaContaCorrente();
    Detalhe->Panel8->SetVisible(!F(DataSet, "SEQ_CONTA_CORRESPONDENTE")->IsNull());

    // A reimbursement of a supplier advance: all its titles together stay within the advance.
    const QVariant ressarcimento = BuscaValorCampo(QStringLiteral("NORIX_FIN.ADIANTAMENTO_RESARCIMENTO"),
                                                   QStringLiteral("ID_ADIANTAMENTO_FORNECEDOR"),
                                                   QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(),
                                                   F(DataSet, "CHAVE")->Value());
    // A link already stored for this title takes precedence over the advance set beforehand. A new
    // title has no link yet, so the value its caller left in the member is the one that counts.
    if (ressarcimento.isValid())
        id_adiantamento_fornecedor = ressarcimento.toDouble();
    if (id_adiantamento_fornecedor != 0) {
        // TOTAL_TITULO leaves out this title through <> :CHAVE, because its stored amount may be
        // out of date; the amount being posted is added in code. NVL turns a missing sum into 0,
        // so an advance with no payments or other titles still gives usable figures.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Adiantamento"), QStringLiteral(R"(SELECT ROUND(NVL((SELECT SUM(V.VALOR_PAGO) FROM NORIX_MAT.VENCIMENTOS_NOTA V
                     WHERE V.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR), 0), 2) VALOR_PAGO,
       ROUND(NVL((SELECT SUM(T.VALOR) FROM NORIX_FIN.ADIANTAMENTO_RESARCIMENTO R
                    JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
                   WHERE R.ID_ADIANTAMENTO_FORNECEDOR = A.ID_ADIANTAMENTO_FORNECEDOR
                     AND R.SEQUENCIAL_TITULO_RECEBER <> :CHAVE), 0), 2) TOTAL_TITULO,
       ROUND(A.VALOR_ADIANTAMENTO, 2) VALOR_ADIANTAMENTO, A.DATA_CRIACAO
  FROM NORIX_FIN.ADIANTAMENTO_FORNECEDOR A
 WHERE A.ID_ADIANTAMENTO_FORNECEDOR = :ADIANTAMENTO)")));
        q->ParamByName(QStringLiteral("CHAVE"))->SetValue(F(DataSet, "CHAVE")->Value());
        q->ParamByName(QStringLiteral("ADIANTAMENTO"))->SetAsFloat(id_adiantamento_fornecedor);
        q->Open();
        if (!q->IsEmpty()) {
            const double pago = q->FieldByName(QStringLiteral("VALOR_PAGO"))->AsFloat();
            const double outros = q->FieldByName(QStringLiteral("TOTAL_TITULO"))->AsFloat();
            const double adiantamento = q->FieldByName(QStringLiteral("VALOR_ADIANTAMENTO"))->AsFloat();
            const double valor = F(DataSet, "VALOR")->AsFloat();
            // Both sides are rounded because sums of doubles can miss by a tiny amount: 0.1 + 0.2
            // comes out slightly above 0.3 and would be refused although equal. With an advance of
            // 1000.00, other titles of 600.00 and 300.00 paid, a title of 100.00 passes and one of
            // 100.01 is refused.
            if (Centavos(valor + outros + pago) > Centavos(adiantamento)) {
                const auto n = [](double v) { return core::FormatFloat(QStringLiteral("####0.00"), v); };
                QString m = QStringLiteral("A somatória dos ressarcimentos: ") + n(outros + valor)
                            + QStringLiteral(" com valor compensado :") + n(pago)
                            + QStringLiteral(", ultrapassa o valor do adiantamento:") + n(adiantamento)
                            + QStringLiteral(". Por Favor, verifique!");
                // Outside the advance's own window the user may not know that the title belongs to
                // one, so the message first says so and gives the advance's creation date.
                if (telaAdiantamentoFornecedor != 1)
                    m = QStringLiteral("Este título pertence a um Adiantamento de Fornecedores do dia ")
                        + DDMMYYYY(q->FieldByName(QStringLiteral("DATA_CRIACAO"))->AsFloat()) + QStringLiteral(".")
                        + m;
                ui::ShowMessage(m);
                core::Abort();
            }
        }
    }

    // Parties must be active.
    const auto ativa = [&](const char* codigo, const char* nomeCampo, const char* tabela, const char* chave,
                           const char* mensagem) {
        // A party that is not filled in is not checked: a null code, a code of 0 or an empty name
        // ends the test without a message.
        db::TField* c = F(DataSet, codigo);
        if (c->IsNull() || c->AsFloat() == 0 || F(DataSet, nomeCampo)->AsString().isEmpty())
            return;
        // The active flag belongs to the entity and not to the client or agent, so the party's
        // code is first turned into its ID_ENTIDADE.
        const QVariant entidade = BuscaValorCampo(QLatin1String(tabela), QStringLiteral("ID_ENTIDADE"), QLatin1String(chave),
                                                  QString(), c->Value());
        if (EntidadeAtiva(entidade.toDouble()) != 1)
            Recusa(QString::fromUtf8(mensagem));
    };
    ativa("CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "NORIX_FIN.CLIENTE", "CODIGO_CLIENTE",
          "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    // The issuer is held as a client code too, so it is looked up in the client table by
    // CODIGO_CLIENTE, although the title's column has another name.
    ativa("CODIGO_CLIENTE_EMITENTE", "EMITENTE", "NORIX_FIN.CLIENTE", "CODIGO_CLIENTE",
          "Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    ativa("CODIGO_REPRESENTANTE", "RAZAO_SOCIAL_REPRESENTANTE", "NORIX_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE",
          "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");

    // The issue date of a manual title lies within the days the accounting allows.
    if (habilitarDataEmissao(DataSet)) {
        // Read again because habilitarDataEmissao only answers whether the limit applies, not how
        // many days it allows.
        const double dias = BuscaValorCampo(QStringLiteral("NORIX_FIS.PARAMETRO_CONTABIL"), QStringLiteral("VALOR_N"),
                                            QStringLiteral("NOME"), QString(), QStringLiteral("p$dias_emissao_titulo_avulso"))
                                .toDouble();
        const double hoje = core::Date().value;
        // The time of day is cut off so that whole days are compared and both ends are included.
        // With 5 days allowed and today the 20th, the 15th to the 20th are accepted, and the 14th
        // and the 21st are refused. A null date is refused by its own test.
        const double emissao = std::floor(F(DataSet, "DATA_EMISSAO")->AsFloat());
        if (emissao < hoje - dias || emissao > hoje || F(DataSet, "DATA_EMISSAO")->IsNull()) {
            ui::Application->MessageBox(QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre ")
                                            + DDMMYYYY(hoje - dias) + QStringLiteral(" e ") + DDMMYYYY(hoje),
                                        QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
            core::Abort();
        }
        ProtegeControle(*Detalhe->DBDate_Emissao, false);
    }
    if (origem != QLatin1String("F")) {
        // A title that is not billed takes its approval user and date from its creation. Only
        // empty columns are filled, so an approval already recorded stays as it is.
        if (F(DataSet, "USUARIO_APROVA")->AsString().trimmed().isEmpty() && !F(DataSet, "USUARIO_CRIACAO")->IsNull())
            F(DataSet, "USUARIO_APROVA")->SetValue(F(DataSet, "USUARIO_CRIACAO")->Value());
        if (F(DataSet, "DATA_APROVA")->IsNull() && !F(DataSet, "DATA_CRIACAO")->IsNull())
            F(DataSet, "DATA_APROVA")->SetValue(F(DataSet, "DATA_CRIACAO")->Value());
    }
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterPost(db::TDataSet& DataSet)
{
    // Clearing the flag here limits it to one post. Neither a selection post nor a goods return
    // title gets any link row or due date change from this event.
    if (vSelecao || Detalhe->titulo_devolucao) {
        vSelecao = false;
        return;
    }
    // Reset so that the next title posted is not measured against this one's advance; a stored
    // link brings the number back when this title is edited again.
    id_adiantamento_fornecedor = 0;
    const QVariant chave = F(DataSet, "CHAVE")->Value();
    // The title row is stored before its link row, in the same save.
    const auto grava = [&] {
        // With cached updates a post leaves the row on the client. ApplyUpdates sends it to the
        // database and CommitUpdates empties the cache, so the link block, which runs directly on
        // the server, finds the title already there. When nothing is pending, the call does
        // nothing.
        if (Q_Titulo_Receber->UpdatesPending()) {
            Q_Titulo_Receber->ApplyUpdates();
            Q_Titulo_Receber->CommitUpdates();
        }
    };
    // The value of avulsa keeps the two invoice cases apart, so at most one of them runs. The CT-e
    // link further down is tested separately and can come in addition.
    if (notaFaturadaAberta && !avulsa) {
        grava();
        // An order number of 0 means none and is bound as null, so that 0 is not stored as if it
        // were an order.
        VinculaTitulo(QLatin1String(VinculoNota), {{QStringLiteral("NOTA"), vNotaFaturada},
                                                   {QStringLiteral("TITULO"), chave},
                                                   {QStringLiteral("PEDIDO"), vPedidoFaturado != 0 ? QVariant(vPedidoFaturado) : QVariant()}});
    }
    // A stand-alone invoice has no order, so PEDIDO is always null here; the same SQL block serves
    // both kinds of invoice.
    if (notaAvulsaAberta && avulsa) {
        grava();
        VinculaTitulo(QLatin1String(VinculoNota), {{QStringLiteral("NOTA"), vNotaFaturada},
                                                   {QStringLiteral("TITULO"), chave},
                                                   {QStringLiteral("PEDIDO"), QVariant()}});
    }
    if (cte && id_cte > 0) {
        grava();
        VinculaTitulo(QLatin1String(VinculoCte), {{QStringLiteral("CTE"), id_cte}, {QStringLiteral("TITULO"), chave}});
    }
    if (LeConfiguracao(QStringLiteral("UTILIZA_REPLICACAO_DADOS")).toInt() == 1 && !F(DataSet, "CODIGO_EMPRESA")->IsNull()) {
        ProtegeControle(*Detalhe->DBEdit_Empresa, false);
        Detalhe->b_Empresa->SetEnabled(false);
    }
    // Remembers the bank and account just posted, taken from the row before the due date step can
    // post it again.
    Detalhe->old_banco = F(DataSet, "CODIGO_BANCO")->AsFloat();
    Detalhe->old_conta = F(DataSet, "SEQUENCIAL_CONTA_CORRENTE")->AsFloat();
    // A due date on a day without business moves to the next business day, as the server says.
    if (!F(DataSet, "DATA_VENCIMENTO")->IsNull()) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Prorroga"), QStringLiteral(
            "SELECT NORIX_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:EMPRESA, :VENCIMENTO) VENCIMENTO FROM DUAL")));
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(F(DataSet, "CODIGO_EMPRESA_LOCAL")->Value());
        q->ParamByName(QStringLiteral("VENCIMENTO"))->SetAsDateTime(F(DataSet, "DATA_VENCIMENTO")->AsDateTime());
        q->Open();
        db::TField* novo = q->FieldByName(QStringLiteral("VENCIMENTO"));
        // Only whole days are compared, so a different time of day does not cause another post. If
        // the 10th is not a business day and the server answers the 12th, the row is changed to
        // the 12th; if it answers the 10th or null, nothing happens.
        if (!novo->IsNull() && std::floor(novo->AsDateTime().value) != std::floor(F(DataSet, "DATA_VENCIMENTO")->AsFloat())) {
            // Edit is called only when the row is merely being browsed. The Post that follows
            // raises the before-post and after-post events again, nested in this one; the inner
            // pass asks about the new date, and the nesting ends once the server returns it
            // unchanged.
            if (DataSet.State() == db::dsBrowse)
                DataSet.Edit();
            F(DataSet, "DATA_VENCIMENTO")->SetAsDateTime(novo->AsDateTime());
            DataSet.Post();
        }
    }
    vSelecao = false;
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterEdit(db::TDataSet& DataSet)
{
    ui::TDBRadioGroup* g = Detalhe->AdrockDBRadioGroup1;
    const int n = g->Items()->Count();
    // Buttons from the third on are disabled at every edit, whatever the title's origin. With two
    // buttons or fewer the loop does nothing.
    for (int i = 2; i < n; ++i)
        g->Buttons(i)->SetEnabled(false);
    // For a billed title the first two buttons are disabled as well, which leaves no choice in the
    // group. This applies only while the detail window is showing.
    if (Detalhe->Showing() && F(DataSet, "ORIGEM")->AsString() == QLatin1String("F"))
        for (int i = 0; i < 2; ++i)
            g->Buttons(i)->SetEnabled(false);
}
