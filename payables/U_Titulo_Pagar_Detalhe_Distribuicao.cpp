// The cost apportionment of the payable title detail: the page "Distribuição Financeira" with its
// totals, the rights and checks of its rows (edited one at a time in TF_Titulo_Pagar_Detalhe_Custo),
// the rows taken from the incoming invoice or from an apportionment table, and the check that the
// rows add up to the title's value.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <cmath>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TDatabase.h"

using namespace U_NORIX;

namespace {

using Parametros = std::initializer_list<std::pair<const char*, QVariant>>;

// The first column of the first row of `sql` (program 4044 unless the text says otherwise).
QVariant ValorCusto(const QString& sql, Parametros parametros)
{
    // Parameters are bound before the query opens. Without an owner passed to CriaQuery, the Owned
    // handle is what holds the query for the length of this call.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Distribuicao"), sql));
    for (const auto& [nome, valor] : parametros) {
        db::TParam* p = q->ParamByName(QLatin1String(nome));
        // Text is bound explicitly as a string, so a commitment code goes to the database as
        // typed; numbers, dates and nulls go as variants.
        if (valor.typeId() == QMetaType::QString)
            p->SetAsString(valor.toString());
        else
            p->SetValue(valor);
    }
    q->Open();
    // No row gives an invalid QVariant, while a row with an empty column may give a null one.
    // Callers that must tell "not found" from a value test isValid() first.
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

double ContaCusto(const QString& sql, Parametros parametros)
{
    return ValorCusto(sql, parametros).toDouble();
}

bool Centavos(double a, double b)
{
    return std::llround(a * 100) == std::llround(b * 100);
}

// Shows the message and then leaves by the silent Abort exception. It never returns, so callers
// need no return after it, and in the BeforePost and BeforeDelete handlers it stops the post or
// the delete.
[[noreturn]] void Recusa(const QString& mensagem, ui::TMsgDlgType tipo)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    core::Abort();
}

// The cost objects the database user holds.
const QString DoUsuario = QStringLiteral("(") + QLatin1String(ObjetosCustoDoUsuario) + QLatin1Char(')');
// The cost objects linked to the ledger account numbered as the row's commitment, of the title's
// company or of a company that has it as a branch.
const QString DaConta = QStringLiteral(R"((SELECT CO.CODIGO_OBJETO_CUSTO FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
   JOIN NORIX_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = CO.CODIGO_CONTA_CONTABIL
  WHERE C.CONTA = :CODIGO_EMPENHO
    AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA OR C.CODIGO_EMPRESA IN
         (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))))");

// Verifica_Rateio turns both totals into text with this mask and compares the texts, so its two
// decimals also set the precision of that check.
const QString FormatoRateio = QStringLiteral("##,###,###,##0.00");

} // namespace

// The flag belongs to the list window. It decides whether the title goes through Gravar or Grava,
// and whether this window drives the row dataset itself or leaves that to the dialog's
// NovoRegistro, AlteraRegistro and ExcluiRegistro.
bool TF_Titulo_Pagar_Detalhe::Devolucao() const
{
    return lista_->utiliza_devolucao == 1;
}

// Reads the value from the database and not from the record on screen, so comparing it with VALOR
// shows whether the amount was changed since the last save. A title with no stored row gives NaN,
// which keeps it apart from one stored with 0.
double TF_Titulo_Pagar_Detalhe::ValorArmazenado() const
{
    const QVariant v = ValorCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ NVL(VALOR, 0) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR)"),
                             {{"SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value()}});
    return v.isValid() && !v.isNull() ? v.toDouble() : std::nan("");
}

// Saves the title and has `trabalho` run inside that save: the function is parked in naGravacao_,
// and AplicouTitulo calls it once the title's updates are applied. An error in it therefore undoes
// the title as well. With nullptr the title is just saved.
void TF_Titulo_Pagar_Detalhe::GravaTituloCom(std::function<void()> trabalho)
{
    naGravacao_ = std::move(trabalho);
    // Empties naGravacao_ on every way out, exceptions included. Left in place, the work would run
    // again with the next ordinary save.
    struct Esquece {
        std::function<void()>& f;
        ~Esquece() { f = nullptr; }
    } esquece{naGravacao_};
    if (!Editando())
        Titulo()->Edit();
    if (Devolucao()) {
        Gravar(Titulo());
        return;
    }
    // After this kind of save the title is put back into edit, so the user can go on typing; the
    // Devolucao branch above returns without doing so.
    Grava();
    Titulo()->Edit();
}

// The totals are computed by a query, so they go stale whenever a row is stored or removed and
// have to be read again.
void TF_Titulo_Pagar_Detalhe::ReabreTotalCusto()
{
    Reabre(Q_Total_Custo, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

// Binds the total labels of this window and, if it exists, of the row dialog. A title without rows
// gets no total record, so its "to distribute" label is pointed at the title's own VALOR: a title
// of 500.00 without rows shows 500.00 still to distribute.
void TF_Titulo_Pagar_Detalhe::Q_Total_CustoAfterOpen(db::TDataSet& DataSet)
{
    // The title's currency mask, as its value shows.
    const QString mascara = Campo("VALOR")->DisplayFormat;
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        DataSet.FieldByName(QLatin1String(c))->DisplayFormat = mascara;
    // Either label may be null, since the dialog may not have been created when the totals are
    // opened.
    const auto liga = [](ui::TDBText* rotulo, db::TDataSource* fonte, const QString& campo) {
        if (!rotulo)
            return;
        rotulo->SetDataField(QString());   // the format is read again
        rotulo->SetDataSource(fonte);
        rotulo->SetDataField(campo);
    };
    const bool temLinhas = !DataSet.IsEmpty();
    TF_Titulo_Pagar_Detalhe_Custo* dialogo = F_Titulo_Pagar_Detalhe_Custo;
    for (ui::TDBText* rotulo : {DBText_ADistribuir, dialogo ? dialogo->DBText_ADistribuir : nullptr})
        liga(rotulo, temLinhas ? DS_Total_Custo : fonte_,
             temLinhas ? QStringLiteral("A_DISTRIBUIR") : QStringLiteral("VALOR"));
    for (ui::TDBText* rotulo : {DBText_Distribuido, dialogo ? dialogo->DBText_Distribuido : nullptr})
        liga(rotulo, DS_Total_Custo, QStringLiteral("VALOR_DISTRIBUIDO"));
}

// A title that has no key yet has no rows to add up, so the totals are left alone.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterScroll(db::TDataSet&)
{
    if (!Campo("SEQUENCIAL_TITULO_PAGAR")->IsNull())
        ReabreTotalCusto();
}

// Two gates, both ending in Recusa. PERMITE_EXCLUIR_DISTRIB_FIN governs adding and changing as
// well as deleting, and a database user without a FUNCIONARIO row is refused just like one with 0.
// `acao` is the verb placed in the message.
void TF_Titulo_Pagar_Detalhe::PermiteDistribuicaoFinanceira(const QString& acao)
{
    const QVariant permite = ValorCusto(QStringLiteral(R"(SELECT /*PRG #4050*/ NVL(PERMITE_EXCLUIR_DISTRIB_FIN, 0) FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = USER)"), {});
    if (!permite.isValid() || permite.toDouble() == 0)
        Recusa(QStringLiteral("Usuário não possui permissão para ") + acao + QStringLiteral(" a Distribuição Financeira !"),
               ui::mtInformation);
    const QString situacao = Campo("SITUACAO_APROVACAO")->AsString();
    // The second gate applies only if APROVACAO_PAGAMENTO is 1, the title's approval status is A
    // or V and its origin is not P. In the other cases the first right is enough.
    if (LeConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toDouble() != 1
        || (situacao != QLatin1String("A") && situacao != QLatin1String("V")) || Campo("ORIGEM")->AsString() == QLatin1String("P"))
        return;
    const QVariant altera = ValorCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ NVL(ALTERAR_DISTRIBUICAO, 0) FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = USER)"), {});
    if (altera.isValid() && altera.toDouble() == 0)
        Recusa(QStringLiteral("Usuário não possui permissão para ") + acao
                   + QStringLiteral(" a Distribuição Financeira de Títulos Aprovados ou Vistados !"),
               ui::mtInformation);
}

void TF_Titulo_Pagar_Detalhe::b_adicionaClick(core::TObject*)
{
    // The right is checked before anything is saved, so a refusal leaves the title as it was.
    PermiteDistribuicaoFinanceira(QStringLiteral("adicionar"));
    if (Editando() || !Centavos(Campo("VALOR")->AsFloat(), ValorArmazenado())) {
        // The rows belong to a stored title: the title is saved first.
        GravaTituloCom(nullptr);
        if (Devolucao()) {
            // The insert fires Q_Custo_Titulo_PagarAfterInsert, which needs the title's key; this
            // is why the title is saved before it.
            Q_Custo_Titulo_Pagar->Insert();
            F_Titulo_Pagar_Detalhe_Custo->ShowModal();
        } else {
            F_Titulo_Pagar_Detalhe_Custo->NovoRegistro(Q_Custo_Titulo_Pagar);
        }
        // Reads the rows again, so the list shows what the database holds after the dialog closes.
        Reabre(Q_Custo_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    }
    if (!Editando())
        Titulo()->Edit();
    desabilita_origem_avulso();
}

void TF_Titulo_Pagar_Detalhe::b_modificaClick(core::TObject*)
{
    PermiteDistribuicaoFinanceira(QStringLiteral("alterar"));
    if (!b_modifica->Enabled() || !Q_Custo_Titulo_Pagar->Active() || Q_Custo_Titulo_Pagar->IsEmpty())
        return;
    // Being in edit is not enough to force a save here; the title must be new or its amount must
    // differ from the stored one. Changing only a text field, for example, opens the row directly.
    if (Titulo()->State() == db::dsInsert || !Centavos(Campo("VALOR")->AsFloat(), ValorArmazenado())) {
        // Saving may regenerate and reopen the rows, which loses the current position, so the
        // row's key is kept and sought again before the row is edited.
        const QVariant linha = Q_Custo_Titulo_Pagar->FieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR"))->Value();
        GravaTituloCom(nullptr);
        Q_Custo_Titulo_Pagar->Locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), linha);
    }
    if (Devolucao()) {
        Q_Custo_Titulo_Pagar->Edit();
        F_Titulo_Pagar_Detalhe_Custo->ShowModal();
    } else {
        F_Titulo_Pagar_Detalhe_Custo->AlteraRegistro(Q_Custo_Titulo_Pagar);
    }
    Reabre(Q_Custo_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

void TF_Titulo_Pagar_Detalhe::b_excluiClick(core::TObject*)
{
    PermiteDistribuicaoFinanceira(QStringLiteral("excluir"));
    if (!Q_Custo_Titulo_Pagar->Active() || Q_Custo_Titulo_Pagar->IsEmpty())
        return;
    if (Devolucao()) {
        // Here the delete only enters the update cache: ApplyUpdates sends it to the database and
        // CommitUpdates then clears the cache, so the order matters.
        Q_Custo_Titulo_Pagar->Delete();
        Q_Custo_Titulo_Pagar->ApplyUpdates();
        Q_Custo_Titulo_Pagar->CommitUpdates();
    } else {
        F_Titulo_Pagar_Detalhe_Custo->ExcluiRegistro(Q_Custo_Titulo_Pagar);
    }
    ReabreTotalCusto();
    // This is only a warning; the deletion stands. It names the title's whole value when no rows
    // are left, otherwise the remainder: with A_DISTRIBUIR at 400.00 it says 400.00 is missing,
    // and at zero or below it stays silent.
    const auto falta = [](const QString& valor) {
        ui::MessageDlg(QStringLiteral("Atenção! Faltam ") + valor
                           + QStringLiteral(" a serem distribuídos na apuração dos custos!!!"),
                       ui::mtWarning, {ui::mbOK});
    };
    if (Q_Total_Custo->IsEmpty())
        falta(Campo("VALOR")->DisplayText());
    else if (db::TField* aDistribuir = Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR")); aDistribuir->AsFloat() > 0)
        falta(aDistribuir->DisplayText());
}

// Gives a new row its key, ties it to the title and proposes the amount. The totals are reopened
// before VALOR is set, so the proposal uses the current remainder: 250.00 if that much is left, or
// the title's full value if there are no rows yet.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR"))
        ->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_CUSTO_TITULO_PAGAR")));
    DataSet.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    ReabreTotalCusto();
    DataSet.FieldByName(QStringLiteral("VALOR"))
        ->SetAsFloat(Q_Total_Custo->IsEmpty() ? Campo("VALOR")->AsFloat()
                                              : Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))->AsFloat());
}

// Tells whether the rows are governed by the incoming invoice, in which case BeforePost and
// BeforeDelete refuse manual changes. Both the title and the invoice must have origin M, and the
// invoice's entry date must be on or after DATA_SISTEMA_CUSTO_NE. TRUNC drops the time, so the
// start day itself counts; without a start date the answer is false.
bool TF_Titulo_Pagar_Detalhe::CustoDaNotaEntrada()
{
    if (Campo("SEQUENCIAL_NOTA_ENTRADA")->IsNull() || Campo("ORIGEM")->AsString() != QLatin1String("M"))
        return false;
    return ContaCusto(QStringLiteral(R"(SELECT /*PRG #1754*/ COUNT(*) FROM NORIX_MAT.NOTA_ENTRADA N, NORIX.CONFIG_NORIX C
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.ORIGEM = 'M'
   AND C.DATA_SISTEMA_CUSTO_NE IS NOT NULL AND N.DATA_ENTRADA IS NOT NULL
   AND TRUNC(N.DATA_ENTRADA) >= TRUNC(C.DATA_SISTEMA_CUSTO_NE))"),
                 {{"SEQUENCIAL_NOTA_ENTRADA", Campo("SEQUENCIAL_NOTA_ENTRADA")->Value()}})
           > 0;
}

// Runs the checks from rights to commitment, payment term, ledger account and invoice origin, and
// fills ID_HISTORICO last. The first failing check aborts the post, so nothing of the row is
// stored.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforePost(db::TDataSet& DataSet)
{
    db::TField* empenhoCampo = DataSet.FieldByName(QStringLiteral("CODIGO_EMPENHO"));
    db::TField* objetoCampo = DataSet.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    const QString empenho = empenhoCampo->AsString().trimmed();
    const QVariant empresa = Campo("CODIGO_EMPRESA")->Value();
    // Under the unified chart the commitment field holds an account number, and several refusals
    // below also require variosObjetos. An account with at most one cost object is left to the
    // dialog, which sets or empties the object itself.
    const bool unificado = plano_contas_unificado == 1;
    TF_Titulo_Pagar_Detalhe_Custo* dialogo = F_Titulo_Pagar_Detalhe_Custo;
    // The account's objects counted by the dialog's last facts.
    const bool variosObjetos = dialogo && dialogo->possui_objeto_custo() > 1;
    const bool temObjeto = !objetoCampo->IsNull();
    const bool metodoC = LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString() == QLatin1String("METODO_C");
    // An initializer_list does not own its elements; they live only as long as this variable,
    // because it is initialised here directly. Do not return it or assign another list to it.
    const Parametros empenhoEmpresa = {{"CODIGO_EMPENHO", empenho}, {"CODIGO_EMPRESA", empresa}};
    // Reads the object field at each call, so a check made after the dialog changed the row sees
    // the new value. A row without an object is bound as 0, which matches nothing unless an object
    // numbered 0 is registered. The text passed in must use all three parameters.
    const auto comObjeto = [&](const QString& sql) {
        return ContaCusto(sql, {{"CODIGO_EMPENHO", empenho}, {"CODIGO_EMPRESA", empresa},
                           {"CODIGO_OBJETO_CUSTO", objetoCampo->IsNull() ? QVariant(0) : objetoCampo->Value()}});
    };
    // The row's object, held by the user and allowed for the commitment (or linked to the account).
    const auto objetoDoUsuario = [&] {
        return comObjeto(unificado ? QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM NORIX_GER.OBJETO_CUSTO O
 WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.ATIVO = 1
   AND O.CODIGO_OBJETO_CUSTO IN )") + DoUsuario
                                         + QStringLiteral("\n   AND O.CODIGO_OBJETO_CUSTO IN ") + DaConta
                                   : QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM NORIX_GER.EMPENHO_CONTA EC
 WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EC.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO
   AND EC.CODIGO_OBJETO_CUSTO IN )") + DoUsuario) > 0;
    };

    // METODO_C skips only this first pass over the user's rights. The pairing check and the
    // repeated object check further down run with either setting.
    if (!metodoC) {
        const double objetos = ContaCusto(unificado ? QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM NORIX_GER.OBJETO_CUSTO O
 WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO IN )") + DoUsuario
                                                     + QStringLiteral("\n   AND O.CODIGO_OBJETO_CUSTO IN ") + DaConta
                                               : QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM NORIX_GER.EMPENHO_CONTA EC
 WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EC.CODIGO_OBJETO_CUSTO IN )") + DoUsuario,
                                     empenhoEmpresa);
        if (objetos == 0 && !unificado)
            Recusa(QStringLiteral("Empenho Inexistente ou não permitido para o usuário!"), ui::mtWarning);
        if (objetos == 0 && variosObjetos)
            Recusa(QStringLiteral("Conta Contábil Inexistente ou não permitida para o usuário!"), ui::mtWarning);
        if (temObjeto && !objetoDoUsuario()) {
            if (!unificado)
                Recusa(QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!"), ui::mtWarning);
            if (variosObjetos)
                Recusa(QStringLiteral("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a "
                                      "conta, verifique no Plano de Contas Unificado, aba Objeto Custo!"),
                       ui::mtWarning);
        }
    }
    // Checks that commitment and object belong together, regardless of who the user is. With the
    // unified chart, DUAL gives one row if the object is linked to the account, so the count is 1
    // or 0. Otherwise the commitment must also be active and have TIPO_EMPENHO_FINANCEIRO 1.
    const bool juntos = comObjeto(unificado ? QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM DUAL WHERE :CODIGO_OBJETO_CUSTO IN )")
                                                  + DaConta
                                            : QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM NORIX_GER.EMPENHO_CONTA EC
  JOIN NORIX_GER.EMPENHO E ON E.CODIGO_EMPENHO = EC.CODIGO_EMPENHO
 WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EC.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO
   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1)"))
                       > 0;
    if (!juntos && !unificado)
        Recusa(QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!"), ui::mtWarning);
    if (!juntos && variosObjetos)
        Recusa(QStringLiteral("Conta Contábil não cadastrada ou não permitida para o objeto de custo!"), ui::mtWarning);
    // With any setting but METODO_C the first pass has already refused these rows, so this line
    // makes the difference for METODO_C alone.
    if (temObjeto && !objetoDoUsuario() && (!unificado || variosObjetos))
        Recusa(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"), ui::mtWarning);

    // Applies with either chart: even an account number must exist as a commitment whose group is
    // of type D or I.
    if (ContaCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM NORIX_GER.EMPENHO E
  JOIN NORIX_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND G.TIPO IN ('D', 'I'))"),
              {{"CODIGO_EMPENHO", empenho}})
        == 0)
        Recusa(QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"),
               ui::mtError);

    // The title's shortest term: the company's while it is open, or the commitment's own.
    core::Owned<db::TQuery> prazo(CriaQuery(nullptr, QStringLiteral("Q_PrazoCusto"), QStringLiteral(R"(SELECT /*PRG #4044*/ NVL(P.DIAS_MINIMO_VENCIMENTO, 0) DIAS_MINIMO_VENCIMENTO,
       TRUNC(T.DATA_VENCIMENTO) - TRUNC(T.DATA_EMISSAO) DIAS, T.DATA_BAIXA
  FROM NORIX_FIN.TITULO_PAGAR T, NORIX_FIN.PARAMETROS P
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL)")));
    // The term is taken from the stored title, so due and issue dates typed but not yet saved do
    // not count here.
    prazo->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    prazo->Open();
    double minimo = 0, dias = 0;
    if (!prazo->IsEmpty()) {
        dias = prazo->FieldByName(QStringLiteral("DIAS"))->AsFloat();
        if (prazo->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull())
            minimo = prazo->FieldByName(QStringLiteral("DIAS_MINIMO_VENCIMENTO"))->AsFloat();
    }
    // MIN over no rows is null, which becomes -1 and means the commitment has no term of its own.
    // A 0 is a real setting and waives the company's term. With 10 days for the company, a
    // commitment with -1 keeps 10, one with 5 lowers it to 5 and one with 0 ends the check.
    const double doEmpenho = ContaCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ NVL(MIN(PE.DIAS_MINIMO_VENCIMENTO), -1) FROM NORIX_FIN.PARAMETROS_EMPENHO PE, NORIX_FIN.TITULO_PAGAR T
 WHERE PE.CODIGO_EMPENHO = :CODIGO_EMPENHO AND PE.CODIGO_EMPRESA = T.CODIGO_EMPRESA
   AND T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR)"),
        {{"CODIGO_EMPENHO", empenho}, {"SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value()}});
    if (doEmpenho >= 0)
        minimo = doEmpenho;
    // The release is asked for only when the term is too short, and any answer but 0 lets the row
    // pass. With a minimum of 10, a title due 8 days after issue needs the release, while one due
    // after exactly 10 days does not.
    if (minimo > 0 && dias < minimo
        && LiberaVencimentoPagar(Campo("NUMERO_TITULO")->AsString(), UsuarioBanco().trimmed().toUpper(),
                                 Campo("CODIGO_EMPRESA")->AsFloat(), Campo("CODIGO_FORNECEDOR")->AsFloat(),
                                 Campo("DATA_VENCIMENTO")->AsDateTime())
               == 0)
        Recusa(QStringLiteral("O prazo de vencimento deve ser maior que ") + QString::number(minimo, 'f', 0)
                   + QStringLiteral(" dias!"),
               ui::mtInformation);

    if (dialogo && dialogo->plano_contas_unificado == 1) {
        // Reads the account facts again for the commitment being stored and may change the row's
        // cost object, so the checks after it must stay after it.
        dialogo->verifica_conta_contabil(empenho);
        if (dialogo->possui_objeto_custo() >= 1
            && comObjeto(QStringLiteral(R"(SELECT /*PRG #1754*/ COUNT(*) FROM NORIX_GER.OBJETO_CUSTO O
 WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.ATIVO = 1
   AND O.CODIGO_OBJETO_CUSTO IN )") + DaConta)
                   == 0)
            Recusa(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "),
                   ui::mtError);
        // An account with no cost centre takes no cost object, so one left over from an earlier
        // account is emptied before the row is stored.
        if (dialogo->possui_centro_custo() == 0 && !objetoCampo->IsNull())
            objetoCampo->Clear();
        // The account must belong to the title's company or to a company that has it as a branch,
        // match an active financial commitment and have no child accounts. Accounts that only
        // group others are thus refused.
        if (!empenho.isEmpty()
            && ContaCusto(QStringLiteral(R"(SELECT /*PRG #1754*/ COUNT(*) FROM NORIX_GER.EMPENHO E, NORIX_GER.GRUPO_EMPENHO G, NORIX_FIS.CONTA_CONTABIL C
 WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1
   AND G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')
   AND C.CONTA = E.CODIGO_EMPENHO
   AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA OR C.CODIGO_EMPRESA IN
        (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))
   AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0)"),
                     empenhoEmpresa)
                   == 0)
            Recusa(QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no "
                                  "cadastro de Plano de Contas! "),
                   ui::mtError);
    }

    const bool nova = DataSet.State() == db::dsInsert;
    // Compares with the values the row had before the edit. For titles governed by an invoice, an
    // existing row may still change its amount or note, but not its commitment or cost object. It
    // comes after the account step because that step can alter the object too.
    const bool destinoMudou = empenhoCampo->Value() != empenhoCampo->OldValue()
                              || objetoCampo->Value() != objetoCampo->OldValue();
    if ((nova || destinoMudou) && CustoDaNotaEntrada())
        Recusa(QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas "
                              "de Entrada, é necessário ajustar a Distribuição Financeira da Nota!"),
               ui::mtError);

    db::TField* codigoHistorico = DataSet.FieldByName(QStringLiteral("CODIGO_HISTORICO"));
    // The user types the code, and the row also stores the matching ID. It is derived at each
    // post, so clearing the code, or typing one that does not exist, empties the ID.
    DataSet.FieldByName(QStringLiteral("ID_HISTORICO"))
        ->SetValue(codigoHistorico->IsNull()
                       ? QVariant()
                       : ValorCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ ID_HISTORICO FROM NORIX_FIS.HISTORICO WHERE CODIGO_HISTORICO = :CODIGO_HISTORICO)"),
                               {{"CODIGO_HISTORICO", codigoHistorico->Value()}}));
}

// Usually this ends early: once the title has stored rows and its amount equals the stored one,
// GeraCustoTituloPagar leaves them as they are.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterPost(db::TDataSet&)
{
    GeraCustoTituloPagar();
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforeDelete(db::TDataSet&)
{
    if (CustoDaNotaEntrada())
        Recusa(QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas "
                              "de Entrada, é necessário ajustar a Distribuição Financeira da Nota!"),
               ui::mtError);
}

// Has the database rebuild the rows from the incoming invoice, for titles that come from one. The
// save made below can lead back here through GeraCustoAposPost or AplicouTitulo, so gerandoCusto_
// turns the inner call away.
void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagar()
{
    if (gerandoCusto_)
        return;
    // The destructor lowers the mark on early returns and exceptions too; if it stayed raised,
    // generation would be off for as long as the window lives.
    struct Marca {
        bool& b;
        Marca(bool& b) : b(b) { b = true; }
        ~Marca() { b = false; }
    } marca{gerandoCusto_};
    const QVariant nota = Campo("SEQUENCIAL_NOTA_ENTRADA")->Value();
    if (nota.isNull() || !nota.isValid())
        return;
    const QVariant chave = Campo("SEQUENCIAL_TITULO_PAGAR")->Value();
    const bool semLinhas = ContaCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR)"),
                                 {{"SEQUENCIAL_TITULO_PAGAR", chave}})
                           == 0;
    // Existing rows are kept while the amount is unchanged. If a title stored with 900.00 now
    // shows 1,000.00, the rows no longer fit and are generated again; a title without rows gets
    // them in either case.
    if (!semLinhas && Centavos(Campo("VALOR")->AsFloat(), ValorArmazenado()))
        return;
    // The invoice's apportionment applies to titles issued from its start date on.
    if (Campo("DATA_EMISSAO")->IsNull()
        || ContaCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) FROM NORIX.CONFIG_NORIX
 WHERE DATA_SISTEMA_CUSTO_NE IS NOT NULL
   AND TRUNC(DATA_SISTEMA_CUSTO_NE) <= TRUNC(:DATA_EMISSAO))"),
                      {{"DATA_EMISSAO", Campo("DATA_EMISSAO")->Value()}})
               == 0)
        return;
    // A value still being typed is taken into the record first.
    if (DBEdit7->Focused() && DBEdit8->CanFocus())
        DBEdit8->SetFocus();
    const QVariant vencimento = Campo("DATA_VENCIMENTO")->Value();
    // Invoice and due date are captured before the save, while the title's key is read when the
    // block runs, which may be in the middle of that save.
    const auto gera = [this, nota, vencimento] {
        core::Owned<db::TQuery> bloco(CriaQuery(nullptr, QStringLiteral("Q_GeraCusto"), QStringLiteral(R"(BEGIN NORIX_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_TITULO_PAGAR, :DATA_VENCIMENTO); END;)")));
        bloco->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota);
        bloco->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
        // The type is set explicitly, so the parameter is a date even when the due date is null.
        bloco->ParamByName(QStringLiteral("DATA_VENCIMENTO"))->DataType = db::ftDateTime;
        bloco->ParamByName(QStringLiteral("DATA_VENCIMENTO"))->SetValue(vencimento);
        bloco->ExecSQL();
    };
    // The changed value and the rows it apportions are stored together or not at all.
    if (Editando())
        GravaTituloCom(gera);
    else
        Titulo()->Database()->RunInTransaction(gera);
    // The rows were written by the database package, so the open dataset does not know them until
    // it is read again.
    Reabre(Q_Custo_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

// While the title's updates are still in the cache, the database package could not see them, so
// generation is only noted here and AplicouTitulo carries it out. Without pending updates it runs
// at once.
void TF_Titulo_Pagar_Detalhe::GeraCustoAposPost()
{
    if (gerandoCusto_)
        return;
    if (Titulo()->UpdatesPending())
        geraCustoAposAplicar_ = true;
    else
        GeraCustoTituloPagar();
}

// Runs once the title's updates are applied: first the notes are unlinked, then a postponed
// generation is made, then the work left by GravaTituloCom. std::exchange lowers the flag before
// generating, so a failure does not leave it set for the next save.
void TF_Titulo_Pagar_Detalhe::AplicouTitulo()
{
    DesvinculaNotas();
    // A failing generation passes its error on: the save it joined is undone with it.
    if (std::exchange(geraCustoAposAplicar_, false))
        GeraCustoTituloPagar();
    if (naGravacao_)
        naGravacao_();
}

// Demands that the rows add up to the title's value, but only if the title's species has
// OBRIGATORIO_RATEIO_CUSTO_PAGAR at 1. A title of value 0 passes unchecked.
void TF_Titulo_Pagar_Detalhe::Verifica_Rateio()
{
    if (!AtivaOuDesativa || Campo("VALOR")->AsFloat() == 0)
        return;
    const double obrigatorio = ContaCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ MAX(NVL(OBRIGATORIO_RATEIO_CUSTO_PAGAR, 0)) FROM NORIX_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :CODIGO_ESPECIE)"),
        {{"CODIGO_ESPECIE", Campo("CODIGO_ESPECIE")->AsString()}});
    if (obrigatorio != 1)
        return;
    // Adds up the stored rows, so a row still open in the dialog is not included.
    const double soma = ContaCusto(QStringLiteral(R"(SELECT /*PRG #4044*/ NVL(SUM(VALOR), 0) FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR)"),
                              {{"SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value()}});
    const QString valor = core::FormatFloat(FormatoRateio, Campo("VALOR")->AsFloat());
    const QString rateio = core::FormatFloat(FormatoRateio, soma);
    // Equality is judged on the formatted text, to the cent: three rows of 333.33 give 999.99 and
    // do not match 1,000.00; one of them has to be 333.34.
    if (valor == rateio)
        return;
    // The title goes back into edit before the refusal, so the user can correct the value at once.
    if (!Editando())
        Titulo()->Edit();
    Recusa(QStringLiteral("O total do rateio custo ( ") + rateio + QStringLiteral(" ) não confere com o \r\nvalor do título ( ")
               + valor + QStringLiteral(" ) !"),
           ui::mtError);
}

void TF_Titulo_Pagar_Detalhe::SpeedButton4Click(core::TObject*)
{
    const QVariant tabela = F_PesquisaGlobal5->Open(QStringLiteral(R"(SELECT /*PRG #4044*/ ID_TABELA_RATEIO "Tabela", DESCRICAO "Descrição" FROM NORIX_GER.TABELA_RATEIO)"),
        1, 2, 1, pgWordSearch);
    // Closing the search without a choice keeps the table number already typed.
    if (tabela.isValid() && !tabela.isNull())
        Edit2->SetText(tabela.toString());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton5Click(core::TObject*)
{
    // True for a new title, for an amount that differs from the stored one, and for a title in
    // edit without DATA_BAIXA. A settled title in edit with an unchanged amount is not saved, and
    // its rows go in by a transaction of their own.
    const bool salva = Titulo()->State() == db::dsInsert
                       || !(Centavos(Campo("VALOR")->AsFloat(), ValorArmazenado())
                            && (Titulo()->State() != db::dsEdit || !Campo("DATA_BAIXA")->IsNull()));
    // Without a table number the button merely saves the title, if there is something to save.
    if (Edit2->Text().trimmed().isEmpty()) {
        if (salva)
            GravaTituloCom(nullptr);
        return;
    }
    // Text that is not a number raises an error here, before the question is asked and before
    // anything is saved.
    const double tabela = core::StrToFloat(Edit2->Text().trimmed());
    Label_Tabela->SetCaption(BuscaValorCampo(QStringLiteral("NORIX_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"),
                                             QStringLiteral("ID_TABELA_RATEIO"), QString(), tabela)
                                 .toString());
    const bool inclui = ui::MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ")
                                           + Label_Tabela->Caption() + QStringLiteral("?"),
                                       ui::mtConfirmation, ui::mbYesNo)
                        == ui::mrYes;
    // Reads the title's key when it runs and not when it is created, so inside a save it uses the
    // key the title has by then.
    const auto bloco = [this, tabela] {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TabelaRateio"), QStringLiteral(R"(BEGIN norix_ger.pkg_tabela_rateio_item.incluir_custo_titulo_pagar(:p_id_tabela_rateio, :p_sequencial_titulo_pagar); END;)")));
        q->ParamByName(QStringLiteral("p_id_tabela_rateio"))->SetAsFloat(tabela);
        q->ParamByName(QStringLiteral("p_sequencial_titulo_pagar"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
        q->ExecSQL();
    };
    // The rows of the table are stored with the title's save, or undone with it.
    if (salva)
        GravaTituloCom(inclui ? std::function<void()>(bloco) : nullptr);
    else if (inclui)
        Titulo()->Database()->RunInTransaction(bloco);
    if (!inclui)
        return;
    // The package inserted the rows directly in the database, so both the list and the totals have
    // to be read again.
    Reabre(Q_Custo_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    ReabreTotalCusto();
}
