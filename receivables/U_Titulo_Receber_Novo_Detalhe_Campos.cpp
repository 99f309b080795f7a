// Field entry of the receivable title detail: the searches of the coded fields, what leaving a
// field looks up or refuses, the origin's effect on the other fields, and the two account checks
// the save rules also call (ValidaContaCorrente, verifica_conta_contabil).
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "receivables/EntradaCampos.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

using namespace U_NORIX;
using receber::Aviso;
using receber::Escolhido;

namespace {

QVariant Nome(const char* tabela, const char* coluna, const char* chave, const QVariant& valor)
{
    return BuscaValorCampo(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave), QString(), valor);
}

} // namespace

// --- searches

void TF_Titulo_Receber_Novo_Detalhe::b_clienteClick(core::TObject*)
{
    // The coded-field searches below follow these same steps: the field takes the focus, the
    // dialog returns a code, the code is written to the title, and the field's exit handler is
    // called. Focus moves before the dialog opens, so the field the user was in is left first and
    // its own exit handling comes before this search.
    if (DBEdit_Cliente->CanFocus())
        DBEdit_Cliente->SetFocus();
    // The first number after the statement is the position, counted from 1, of the column handed
    // back. Here "Código" is the second selected column, hence 2; b_EmpresaClick selects the code
    // first and passes 1. Reordering the SELECT means changing these numbers with it.
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\", C.CGC \"CGC\"\n"
        "  FROM NORIX_FIN.CLIENTE C JOIN NORIX_VEN.V_ENTIDADE V ON V.ID_ENTIDADE = C.ID_ENTIDADE"),
        2, 1, 1, pgWordSearch);
    // The search can be opened while the title is only being viewed; a choice made then is dropped
    // here, because the field may be written only while Editando() holds.
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_CLIENTE")->SetValue(v);
    // Writing the field from code does not leave the control, so the exit handler is called by
    // hand. It brings the name, the tax number, the inactive warning and the default cedente,
    // exactly as for a typed code.
    DBEdit_ClienteExit(DBEdit_Cliente);
}

// The choice goes through DBEdit_EmpresaExit, which also reopens the company's parameters. Setting
// CODIGO_EMPRESA without that call would leave Q_Parametro on the previous company.
void TF_Titulo_Receber_Novo_Detalhe::b_EmpresaClick(core::TObject*)
{
    if (DBEdit_Empresa->CanFocus())
        DBEdit_Empresa->SetFocus();
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\" FROM NORIX.EMPRESAS_PERMITIDAS E"),
        1, 2, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_EMPRESA")->SetValue(v);
    DBEdit_EmpresaExit(DBEdit_Empresa);
}

// Same company list as b_EmpresaClick, but the code goes to CODIGO_EMPRESA_LOCAL. When
// nUtilizaEmpresaLocal is 1, that field is what narrows the account searches, so changing it
// changes which accounts can be found.
void TF_Titulo_Receber_Novo_Detalhe::b_EmpresaLocalClick(core::TObject*)
{
    if (DBEdit_EmpresaLocal->CanFocus())
        DBEdit_EmpresaLocal->SetFocus();
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\" FROM NORIX.EMPRESAS_PERMITIDAS E"),
        1, 2, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_EMPRESA_LOCAL")->SetValue(v);
    DBEdit_EmpresaLocalExit(DBEdit_EmpresaLocal);
}

void TF_Titulo_Receber_Novo_Detalhe::b_EspecieClick(core::TObject*)
{
    if (DBEdit_Especie->CanFocus())
        DBEdit_Especie->SetFocus();
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ E.CODIGO_ESPECIE \"Código\", E.DESCRICAO \"Descrição\" FROM NORIX_FIN.ESPECIE_TITULO E"),
        1, 2, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_ESPECIE")->SetValue(v);
    DBEdit_EspecieExit(DBEdit_Especie);
}

// Only active codes whose group has type 'R' or 'I' are offered. A code typed directly skips this
// filter; DBEdit_EmpenhoExit then checks whether it is active and enabled for financial use, but
// does not look at the group type.
void TF_Titulo_Receber_Novo_Detalhe::b_EmpenhoClick(core::TObject*)
{
    if (DBEdit_Empenho->CanFocus())
        DBEdit_Empenho->SetFocus();
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM NORIX_GER.EMPENHO E\n"
        "  JOIN NORIX_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
        " WHERE G.TIPO IN ('R', 'I') AND E.ATIVO = 1"),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_EMPENHO")->SetValue(v);
    DBEdit_EmpenhoExit(DBEdit_Empenho);
}

// DBEdit_EspecieCobrancaExit does much more than fetch a description: with the first option of
// AdrockDBRadioGroup1 it resets the account and may impose a bank and rates. A choice made here
// therefore can replace values already entered in those fields.
void TF_Titulo_Receber_Novo_Detalhe::b_EspecieCobrancaClick(core::TObject*)
{
    if (DBEdit_EspecieCobranca->CanFocus())
        DBEdit_EspecieCobranca->SetFocus();
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ E.DESCRICAO \"Descrição\", E.ID_ESPECIE_COBRANCA \"Código\", E.TIPO \"Tipo\"\n"
        "  FROM NORIX_FIN.ESPECIE_COBRANCA E"),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("ID_ESPECIE_COBRANCA")->SetValue(v);
    DBEdit_EspecieCobrancaExit(DBEdit_EspecieCobranca);
}

void TF_Titulo_Receber_Novo_Detalhe::b_BancoClick(core::TObject*)
{
    if (DBEdit_Banco->CanFocus())
        DBEdit_Banco->SetFocus();
    // Records the current bank before the search overwrites it. DBEdit_BancoExit compares old and
    // new codes: with bank 10 on the title and 20 chosen, OldCodBanco is 10 and NewCodBanco 20, so
    // the default account is looked up. The explicit call matters when the field already had the
    // focus and no enter event fires.
    DBEdit_BancoEnter(DBEdit_Banco);
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ B.NOME \"Nome\", B.CODIGO_BANCO \"Código\" FROM NORIX_FIN.BANCO B"), 2, 1, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_BANCO")->SetValue(v);
    DBEdit_BancoExit(DBEdit_Banco);
}

// Representatives are searched by company name, and the code is the second column.
// DBEdit_AgenteExit then fills the name and checks the representative's entity.
void TF_Titulo_Receber_Novo_Detalhe::b_AgenteClick(core::TObject*)
{
    if (DBEdit_Agente->CanFocus())
        DBEdit_Agente->SetFocus();
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ R.RAZAO_SOCIAL \"Razão Social\", R.CODIGO_REPRESENTANTE \"Código\" FROM NORIX_FIN.REPRESENTANTE R"),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_REPRESENTANTE")->SetValue(v);
    DBEdit_AgenteExit(DBEdit_Agente);
}

// Going through DBEdit_IndiceExit is what shows or hides the quotation panel and fills COTACAO_DIA
// for the chosen index; the amounts themselves are converted later, in DBEdit_ValorExit.
void TF_Titulo_Receber_Novo_Detalhe::b_IndiceClick(core::TObject*)
{
    if (DBEdit_Indice->CanFocus())
        DBEdit_Indice->SetFocus();
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ I.DESCRICAO \"Descrição\", I.CODIGO_INDICE \"Código\" FROM NORIX_FIN.INDICE I"),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_INDICE")->SetValue(v);
    DBEdit_IndiceExit(DBEdit_Indice);
}

// The issuer is picked from the same client table as the title's client, so
// CODIGO_CLIENTE_EMITENTE holds a client code and DBEdit_EmitenteExit reads the name from
// NORIX_FIN.CLIENTE.
void TF_Titulo_Receber_Novo_Detalhe::b_EmitenteClick(core::TObject*)
{
    if (DBEdit_Emitente->CanFocus())
        DBEdit_Emitente->SetFocus();
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4050*/ C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\"\n"
        "  FROM NORIX_FIN.CLIENTE C JOIN NORIX_VEN.V_ENTIDADE V ON V.ID_ENTIDADE = C.ID_ENTIDADE"),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_CLIENTE_EMITENTE")->SetValue(v);
    DBEdit_EmitenteExit(DBEdit_Emitente);
}

// Active cost objects; with the unified chart, those the ledger account lists when it lists more
// than one.
void TF_Titulo_Receber_Novo_Detalhe::b_ObjetoCustoClick(core::TObject*)
{
    if (DBEdit_ObjetoCusto->CanFocus())
        DBEdit_ObjetoCusto->SetFocus();
    QString sql = QStringLiteral(
        "SELECT /*PRG #4050*/ O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM NORIX_GER.OBJETO_CUSTO O\n"
        " WHERE O.ATIVO = 1");
    QVariant contaContabil;
    if (plano_contas_unificado == 1) {
        // Reloads Q_ContaContabil for the title's current empenho before it is read, since it may
        // still hold the account of another one. The call has side effects: it can put the title
        // in edit mode, and fill, clear or lock the cost object.
        verifica_conta_contabil(Campo("CODIGO_EMPENHO")->Value());
        // POSSUI_OBJETO_CUSTO is used as a count. With 3 linked objects the list is narrowed to
        // those 3; with 0 or 1 the full active list stays. The single-object case is handled by
        // verifica_conta_contabil, which can fill the field itself.
        if (!Q_ContaContabil->IsEmpty() && Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))->AsInteger() > 1) {
            contaContabil = Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value();
            sql += QStringLiteral("\n   AND O.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM "
                                  "NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = :CONTA_CONTABIL)");
        }
    }
    // The dialog writes its own statement around this one: the account is bound on every opening.
    db::TQuery* busca = F_PesquisaGlobal5->Query;
    // F_PesquisaGlobal5 serves the other searches of this form too, so its handler is kept here
    // and put back afterwards. Left in place, the handler set below would still be attached to the
    // next search, carrying this account.
    const auto antes = busca->BeforeOpen;
    // contaContabil is valid only when the :CONTA_CONTABIL clause was added, so handler and clause
    // go together. The lambda holds its own copy of the value, independent of Q_ContaContabil
    // being reopened.
    if (contaContabil.isValid())
        busca->BeforeOpen = [contaContabil](db::TDataSet& d) {
            // FindParam is tested for null, so a statement of the dialog that does not carry the
            // parameter opens without the binding.
            if (db::TParam* p = static_cast<db::TQuery&>(d).Params().FindParam(QStringLiteral("CONTA_CONTABIL"))) {
                p->DataType = db::ftFloat;
                p->SetValue(contaContabil);
            }
        };
    QVariant v;
    try {
        v = F_PesquisaGlobal5->Open(sql, 2, 1, 3, pgWordSearch);
    } catch (...) {
        // The handler must be restored on the failing path as well; the exception then continues
        // to the caller unchanged.
        busca->BeforeOpen = antes;
        throw;
    }
    busca->BeforeOpen = antes;
    if (!Escolhido(v) || !Editando())
        return;
    Campo("CODIGO_OBJETO_CUSTO")->SetValue(v);
    DBEdit_ObjetoCustoExit(DBEdit_ObjetoCusto);
}

void TF_Titulo_Receber_Novo_Detalhe::b_ContaClick(core::TObject*)
{
    if (DBEdit_Conta->CanFocus())
        DBEdit_Conta->SetFocus();
    // Column 5 of the account search is "ID", that is SEQUENCIAL_CONTA_CORRENTE. The visible
    // account number is column 1 and is not enough to identify the account, since several accounts
    // can share it.
    const QVariant v = pesquisaContaCorrente(5);
    if (!Escolhido(v) || !Editando())
        return;
    Campo("SEQUENCIAL_CONTA_CORRENTE")->SetValue(v);
    Campo("NUMERO_CONTA")->SetValue(Nome("NORIX_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE", v));
    Campo("NOME_CONTA_CORRENTE")->SetValue(Nome("NORIX_FIN.CONTA_CORRENTE", "NOME", "SEQUENCIAL_CONTA_CORRENTE", v));
    // Cleared after the writes, because a change of the account field while editing sets the flag
    // through DBEdit_ContaChange. Left true, leaving the field would look the number up again and
    // could ask the user to choose a second time between accounts with the same number.
    PesquisarConta = false;
}

// Opens the account search restricted to one bank and, when empresaLocal is not null, to accounts
// of that company or of the company it is a branch of. Example: if company 3 is a branch of
// company 1, accounts of both 1 and 3 are listed. A null bank matches no row, since an SQL
// comparison with null is not true.
QVariant TF_Titulo_Receber_Novo_Detalhe::PesquisaContaDoBanco(const QVariant& banco, const QVariant& empresaLocal,
                                                             int colunaRetorno)
{
    db::TQuery* busca = F_PesquisaGlobal->Query;
    busca->Close();
    QString sql = QStringLiteral(
        "SELECT /*PRG #6025*/ C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", B.NOME \"Banco\", A.CODIGO_AGENCIA \"Agência\",\n"
        "       C.SEQUENCIAL_CONTA_CORRENTE \"ID\"\n"
        "  FROM NORIX_FIN.CONTA_CORRENTE C\n"
        "  JOIN NORIX_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
        "  JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO\n"
        " WHERE A.CODIGO_BANCO = :BANCO\n"
        "   AND (UPPER(C.NOME) LIKE :WordSearch OR C.NUMERO_CONTA LIKE :WordSearch)");
    if (!empresaLocal.isNull())
        sql += QStringLiteral("\n   AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM "
                              "NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))");
    // The text is set before the parameters are touched, because they come from it. :EMPRESA
    // exists only when the clause above was added, so the same isNull test guards both places and
    // the two must change together.
    busca->SQL.SetText(sql);
    // The type is given explicitly, so a null bank is still sent as a numeric parameter.
    busca->ParamByName(QStringLiteral("BANCO"))->DataType = db::ftFloat;
    busca->ParamByName(QStringLiteral("BANCO"))->SetValue(banco);
    if (!empresaLocal.isNull()) {
        busca->ParamByName(QStringLiteral("EMPRESA"))->DataType = db::ftFloat;
        busca->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresaLocal);
    }
    // colunaRetorno counts the selected columns: 1 number, 2 name, 3 bank, 4 branch, 5 internal
    // ID. Callers depend on this order. :WordSearch is not bound in this method; the WordSearch
    // setting below goes with that placeholder.
    F_PesquisaGlobal->ResultField = colunaRetorno;
    F_PesquisaGlobal->WordSearch = true;
    return F_PesquisaGlobal->Open();
}

// Lists the accounts of a bank whose number is exactly the given one, as pairs of internal ID and
// name. The filter is by bank and not by bank branch, so one number can give several pairs;
// DBEdit_ContaExit decides by the size of the list. The company rule is that of
// PesquisaContaDoBanco.
QList<std::pair<QVariant, QVariant>> TF_Titulo_Receber_Novo_Detalhe::ContasDoBanco(const QVariant& banco,
                                                                                   const QString& numero,
                                                                                   const QVariant& empresaLocal)
{
    QString sql = QStringLiteral(
        "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NOME FROM NORIX_FIN.CONTA_CORRENTE C JOIN NORIX_FIN.AGENCIA A ON "
        "A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA WHERE A.CODIGO_BANCO = :BANCO AND C.NUMERO_CONTA = :NUMERO");
    if (!empresaLocal.isNull())
        sql += QStringLiteral(" AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM "
                              "NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))");
    // The query is created without an owner and held by core::Owned, so it lives only for this
    // call. The values are copied into the list before it goes.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ContaNumero"), sql));
    q->ParamByName(QStringLiteral("BANCO"))->DataType = db::ftFloat;
    q->ParamByName(QStringLiteral("BANCO"))->SetValue(banco);
    q->ParamByName(QStringLiteral("NUMERO"))->SetAsString(numero);
    if (!empresaLocal.isNull()) {
        q->ParamByName(QStringLiteral("EMPRESA"))->DataType = db::ftFloat;
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresaLocal);
    }
    q->Open();
    QList<std::pair<QVariant, QVariant>> contas;
    for (q->First(); !q->Eof(); q->Next())
        contas.append({q->Fields(0)->Value(), q->Fields(1)->Value()});
    return contas;
}

// Applies the search to the title being edited. The company filter is passed only when
// nUtilizaEmpresaLocal is 1; otherwise an empty QVariant removes it and accounts of every company
// are listed.
QVariant TF_Titulo_Receber_Novo_Detalhe::pesquisaContaCorrente(int colunaRetorno)
{
    return PesquisaContaDoBanco(Campo("CODIGO_BANCO")->Value(),
                                nUtilizaEmpresaLocal == 1 ? Campo("CODIGO_EMPRESA_LOCAL")->Value() : QVariant(),
                                colunaRetorno);
}

// Returns false and leaves the title untouched when the account does not exist. When it does, only
// the account name is written; the bank and bank branch the statement also selects are not used.
// Calling it writes a title field, so the title must be editable.
bool TF_Titulo_Receber_Novo_Detalhe::BuscarDadosConta(double SEQUENCIAL_CONTA_CORRENTE)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DadosConta"), QStringLiteral(R"(SELECT C.NOME, A.CODIGO_BANCO, A.CODIGO_AGENCIA
  FROM NORIX_FIN.CONTA_CORRENTE C
  JOIN NORIX_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
 WHERE C.SEQUENCIAL_CONTA_CORRENTE = :CONTA)")));
    q->ParamByName(QStringLiteral("CONTA"))->SetAsFloat(SEQUENCIAL_CONTA_CORRENTE);
    q->Open();
    if (q->IsEmpty())
        return false;
    Campo("NOME_CONTA_CORRENTE")->SetValue(q->FieldByName(QStringLiteral("NOME"))->Value());
    return true;
}

// --- exits

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_ClienteExit(core::TObject*)
{
    if (!Editando() || DBEdit_Cliente->Text().trimmed().isEmpty())
        return;
    const QVariant codigo = Campo("CODIGO_CLIENTE")->Value();
    Campo("RAZAO_SOCIAL_CLIENTE")->SetValue(Nome("NORIX_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", codigo));
    const QVariant entidade = Nome("NORIX_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", codigo);
    // The warning depends on the name having been found, so an unknown code is not reported as an
    // inactive client. ID_ENTIDADE is read first because activity belongs to the entity, not to
    // the client row.
    if (!Campo("RAZAO_SOCIAL_CLIENTE")->IsNull() && EntidadeAtiva(entidade.toDouble()) != 1)
        Aviso(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
              DBEdit_Cliente, ui::mtError);
    Lb_CGC->SetCaption(Nome("NORIX_FIN.CLIENTE", "CGC", "CODIGO_CLIENTE", codigo).toString());
    // The client becomes the cedente only when none is set, with 0 counting as none. A cedente
    // already chosen survives a later change of client. The exit handler is called by hand to fill
    // the cedente's name.
    if (Campo("CODIGO_CEDENTE")->IsNull() || Campo("CODIGO_CEDENTE")->AsFloat() == 0) {
        Campo("CODIGO_CEDENTE")->SetValue(codigo);
        edtCedenteExit(edtCedente);
    }
}

// The cedente is itself a client code, so both name and entity come from NORIX_FIN.CLIENTE. It
// tests the field rather than the control's text, which lets DBEdit_ClienteExit call it right
// after setting the code.
void TF_Titulo_Receber_Novo_Detalhe::edtCedenteExit(core::TObject*)
{
    if (!Editando() || Campo("CODIGO_CEDENTE")->IsNull())
        return;
    const QVariant codigo = Campo("CODIGO_CEDENTE")->Value();
    Campo("RAZAO_SOCIAL_CEDENTE")->SetValue(Nome("NORIX_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", codigo));
    if (!Campo("RAZAO_SOCIAL_CEDENTE")->IsNull()
        && EntidadeAtiva(Nome("NORIX_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", codigo).toDouble()) != 1)
        Aviso(QStringLiteral("Atenção! Esse Cedente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
              edtCedente, ui::mtError);
}

// There is no early return for an empty code, unlike DBEdit_ClienteExit, so clearing the issuer
// also refreshes EMITENTE. The activity check runs only when that refreshed name is not empty.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit_EmitenteExit(core::TObject*)
{
    if (!Editando())
        return;
    const QVariant codigo = Campo("CODIGO_CLIENTE_EMITENTE")->Value();
    Campo("EMITENTE")->SetValue(Nome("NORIX_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", codigo));
    if (!Campo("EMITENTE")->AsString().isEmpty()
        && EntidadeAtiva(Nome("NORIX_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", codigo).toDouble()) != 1)
        Aviso(QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
              DBEdit_Emitente, ui::mtError);
}

// Works like DBEdit_EmitenteExit, with the entity taken from the representative's row: the name is
// refreshed even for an empty code, and an empty name suppresses the inactive warning.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit_AgenteExit(core::TObject*)
{
    if (!Editando())
        return;
    const QVariant codigo = Campo("CODIGO_REPRESENTANTE")->Value();
    Campo("RAZAO_SOCIAL_REPRESENTANTE")->SetValue(Nome("NORIX_FIN.REPRESENTANTE", "RAZAO_SOCIAL", "CODIGO_REPRESENTANTE", codigo));
    if (!Campo("RAZAO_SOCIAL_REPRESENTANTE")->AsString().isEmpty()
        && EntidadeAtiva(Nome("NORIX_FIN.REPRESENTANTE", "ID_ENTIDADE", "CODIGO_REPRESENTANTE", codigo).toDouble()) != 1)
        Aviso(QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
              DBEdit_Agente, ui::mtError);
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_EmpresaExit(core::TObject*)
{
    if (Editando())
        Campo("RAZAO_SOCIAL_EMPRESA")->SetValue(Nome("NORIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA",
                                                     Campo("CODIGO_EMPRESA")->Value()));
    // The parameters are per company and are reloaded even when the title is only being viewed,
    // because they decide what is displayed. Only the name above needs edit mode, since it writes
    // to the title.
    Q_Parametro->Close();
    Q_Parametro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Campo("CODIGO_EMPRESA")->Value());
    Q_Parametro->Open();
    // A company that requires a cost object gets the field, its label, its button and its
    // description shown together.
    if (!Q_Parametro->IsEmpty() && Q_Parametro->FieldByName(QStringLiteral("OBRIGATORIO_OBJETO_CUSTO"))->AsInteger() == 1)
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit_ObjetoCusto, Lb_ObjetoCusto, b_ObjetoCusto,
                                                                    DBEdit_NomeObjetoCusto})
            c->SetVisible(true);
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_EmpresaLocalExit(core::TObject*)
{
    if (Editando())
        Campo("RAZAO_SOCIAL_EMPRESA_ORIGEM")->SetValue(Nome("NORIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA",
                                                            Campo("CODIGO_EMPRESA_LOCAL")->Value()));
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_EspecieExit(core::TObject*)
{
    if (Editando())
        Campo("DESCRICAO_ESPECIE_TITULO")->SetValue(Nome("NORIX_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE",
                                                         Campo("CODIGO_ESPECIE")->Value()));
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_ObjetoCustoExit(core::TObject*)
{
    if (!Editando() || DBEdit_ObjetoCusto->Text().trimmed().isEmpty())
        return;
    const QVariant codigo = Campo("CODIGO_OBJETO_CUSTO")->Value();
    Campo("DESCRICAO_OBJETO_CUSTO")->SetValue(Nome("NORIX_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO", codigo));
    // The description is written before this test, so the user sees which object the warning is
    // about.
    if (Nome("NORIX_GER.OBJETO_CUSTO", "ATIVO", "CODIGO_OBJETO_CUSTO", codigo).toInt() == 0)
        Aviso(QStringLiteral("Objeto de Custo Desativado!!"), DBEdit_ObjetoCusto);
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_EmpenhoExit(core::TObject*)
{
    if (!Editando() || DBEdit_Empenho->Text().trimmed().isEmpty())
        return;
    const QVariant codigo = Campo("CODIGO_EMPENHO")->Value();
    Campo("DESCRICAO_EMPENHO")->SetValue(Nome("NORIX_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", codigo));
    if (plano_contas_unificado == 1) {
        // Runs before the checks below, so the cost object field already follows the new account
        // when a warning appears.
        verifica_conta_contabil(codigo);
        // With the unified chart the empenho code is matched to CONTA_CONTABIL.CONTA. The account
        // may belong to the title's company or to the company it is a branch of. POSSUI_FILHO
        // other than 0 marks an account with accounts below it, which cannot take postings.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Conta"), QStringLiteral(R"(SELECT NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) POSSUI_FILHO, E.ATIVO,
       E.TIPO_EMPENHO_FINANCEIRO
  FROM NORIX_GER.EMPENHO E JOIN NORIX_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :EMPENHO
   AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                                             WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)))")));
        q->ParamByName(QStringLiteral("EMPENHO"))->SetValue(codigo);
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(Campo("CODIGO_EMPRESA")->Value());
        q->Open();
        if (q->FieldByName(QStringLiteral("POSSUI_FILHO"))->AsInteger() != 0)
            Aviso(QStringLiteral("Não pode haver lançamentos para conta ") + DBEdit_Empenho->Text().trimmed()
                      + QStringLiteral(" porque ela não é do Ultimo Nível"),
                  DBEdit_Empenho);
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("ATIVO"))->AsInteger() == 0)
            Aviso(QStringLiteral("Conta Contábil Desativada!!"), DBEdit_Empenho);
        if (q->FieldByName(QStringLiteral("TIPO_EMPENHO_FINANCEIRO"))->AsInteger() == 0)
            Aviso(QStringLiteral("Conta Contábil não ativada para Financeiro!!"), DBEdit_Empenho);
        // The plain tests after this block are for the separate empenho table and do not apply
        // with the unified chart.
        return;
    }
    if (Nome("NORIX_GER.EMPENHO", "ATIVO", "CODIGO_EMPENHO", codigo).toInt() == 0)
        Aviso(QStringLiteral("Empenho Desativado!!"), DBEdit_Empenho);
    if (Nome("NORIX_GER.EMPENHO", "TIPO_EMPENHO_FINANCEIRO", "CODIGO_EMPENHO", codigo).toInt() == 0)
        Aviso(QStringLiteral("Empenho não ativado para Financeiro!!"), DBEdit_Empenho);
}

// Loads the ledger account of an empenho for the title's company and sets the cost object field
// from it: exactly one linked object is filled in and locked, another non-zero cost centre setting
// leaves the field to the user, and zero clears and locks it. Q_ContaContabil stays open
// afterwards and b_ObjetoCustoClick reads it.
void TF_Titulo_Receber_Novo_Detalhe::verifica_conta_contabil(const QVariant& codigo_empenho)
{
    Q_ContaContabil->Close();
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(codigo_empenho);
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Campo("CODIGO_EMPRESA")->Value());
    Q_ContaContabil->Open();
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // A title that is only open for browsing is put in edit mode before the Editando() tests
    // below, so that the cost object can be written.
    if (t->State() == db::dsBrowse)
        t->Edit();
    const int centro = Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO"))->AsInteger();
    const int objetos = Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))->AsInteger();
    // Both values must be 1 here. With POSSUI_CENTRO_CUSTO 1 and 3 linked objects there is no
    // single answer, and the next branch leaves the choice open.
    if (centro == 1 && objetos == 1) {
        if (Editando()) {
            Campo("CODIGO_OBJETO_CUSTO")->SetValue(Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->Value());
            Campo("DESCRICAO_OBJETO_CUSTO")->SetValue(Q_ContaContabil->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        }
        b_ObjetoCusto->SetEnabled(false);
        ProtegeControle(*DBEdit_ObjetoCusto, false);
    } else if (centro != 0) {
        b_ObjetoCusto->SetEnabled(true);
        // The second argument of ProtegeControle is the permission to type: true goes with the
        // enabled button here, false with the disabled one. Reading the name as "protect when
        // true" would invert every call.
        ProtegeControle(*DBEdit_ObjetoCusto, true);
    } else {
        if (Editando()) {
            Campo("CODIGO_OBJETO_CUSTO")->Clear();
            Campo("DESCRICAO_OBJETO_CUSTO")->Clear();
        }
        b_ObjetoCusto->SetEnabled(false);
        ProtegeControle(*DBEdit_ObjetoCusto, false);
    }
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_EspecieCobrancaExit(core::TObject*)
{
    if (!Editando())
        return;
    const QVariant codigo = Campo("ID_ESPECIE_COBRANCA")->Value();
    Campo("DESCRICAO_ESPECIE_COBRANCA")->SetValue(
        codigo.isValid() ? Nome("NORIX_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA", codigo)
                         : QVariant(QStringLiteral("< Todos >")));
    // Only the first option (index 0) takes bank and rates from the species. For the others the
    // bank, interest and fine are simply left open to typing, and mora and multa keep their
    // values, which DBEdit_ValorExit does not use in that case.
    if (AdrockDBRadioGroup1->ItemIndex() != 0) {
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit_Banco, DBEdit_Mora, DBEdit_Multa})
            ProtegeControle(*c, true);
        b_Banco->SetEnabled(true);
        return;
    }
    const auto especie = BuscaRegistroCampos(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"),
                                             QStringLiteral("TIPO, CODIGO_BANCO, PERCENTUAL_MORA_DIARIA, MULTA"),
                                             QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), codigo);
    // The account is reset before the bank is handled, because DBEdit_BancoExit below may fill a
    // default account. In the opposite order that account would be lost.
    LimpaContaCorrente();
    // Gives an empty text when the species was not found, so a missing species takes the same path
    // as one whose TIPO is not "CO".
    const auto texto = [&](const char* c) { return especie ? especie->ParamByName(QLatin1String(c))->AsString() : QString(); };
    if (texto("TIPO") != QLatin1String("CO")) {
        ProtegeControle(*DBEdit_Banco, true);
        b_Banco->SetEnabled(true);
        // Zero means "no rate from the species". DBEdit_ValorExit then leaves interest and fine as
        // they are and open to typing.
        mora = multa = 0;
        ProtegeControle(*DBEdit_Mora, true);
        ProtegeControle(*DBEdit_Multa, true);
        return;
    }
    // A bank collection takes the species' bank and its interest and fine rates.
    Campo("CODIGO_BANCO")->SetAsString(texto("CODIGO_BANCO"));
    // Exit comes before enter on purpose. Exit compares the species' bank with the former one and
    // can bring its default account; enter then makes the new bank the reference, so leaving the
    // field later without a change does not replace the account again.
    DBEdit_BancoExit(DBEdit_Banco);
    DBEdit_BancoEnter(DBEdit_Banco);
    ProtegeControle(*DBEdit_Banco, false);
    b_Banco->SetEnabled(false);
    double v = 0;
    // An empty or non-numeric rate counts as 0, that is, no rate. Both values are only kept here;
    // they reach the title when DBEdit_ValorExit runs.
    mora = core::TryStrToFloat(texto("PERCENTUAL_MORA_DIARIA"), v) ? v : 0;
    multa = core::TryStrToFloat(texto("MULTA"), v) ? v : 0;
}

// Keeps the bank found on entering the field, as the reference DBEdit_BancoExit uses to tell a
// real change from merely passing through.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit_BancoEnter(core::TObject*)
{
    OldCodBanco = Campo("CODIGO_BANCO")->AsFloat();
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_BancoExit(core::TObject*)
{
    NewCodBanco = Campo("CODIGO_BANCO")->AsFloat();
    if (!Editando() || Campo("CODIGO_BANCO")->IsNull())
        return;
    Campo("NOME_BANCO")->SetValue(Nome("NORIX_FIN.BANCO", "NOME", "CODIGO_BANCO", Campo("CODIGO_BANCO")->Value()));
    // The default account is proposed only when the setting is 1 and the bank really changed.
    // Without the comparison, tabbing through the field would replace an account the user had
    // chosen.
    if (LeConfiguracao(QStringLiteral("CONTA_CORRENTE_TITULO_RECEBER")).toInt() != 1 || NewCodBanco == OldCodBanco)
        return;
    const auto [conta, numero] =
        ContaPadraoDoBanco(NewCodBanco, nUtilizaEmpresaLocal == 1 ? Campo("CODIGO_EMPRESA")->Value() : QVariant());
    // When the bank has no default account, the one on the title stays. ValidaContaCorrente later
    // refuses it if it does not belong to the new bank.
    if (!numero.toString().isEmpty()) {
        Campo("SEQUENCIAL_CONTA_CORRENTE")->SetValue(conta);
        Campo("NUMERO_CONTA")->SetValue(numero);
    }
}

// The default account is the one the bank's own row points to. With a company given, it must also
// belong to that company or to the one it is a branch of. Returns a pair of null values when
// nothing qualifies, which the caller recognises by the empty number.
std::pair<QVariant, QVariant> TF_Titulo_Receber_Novo_Detalhe::ContaPadraoDoBanco(double banco, const QVariant& empresa)
{
    QString sql = QStringLiteral(
        "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA FROM NORIX_FIN.CONTA_CORRENTE C JOIN NORIX_FIN.BANCO B ON "
        "B.SEQUENCIAL_CONTA_CORRENTE = C.SEQUENCIAL_CONTA_CORRENTE WHERE B.CODIGO_BANCO = :BANCO");
    if (!empresa.isNull())
        sql += QStringLiteral(" AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM "
                              "NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))");
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ContaPadrao"), sql));
    q->ParamByName(QStringLiteral("BANCO"))->SetAsFloat(banco);
    if (!empresa.isNull())
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    q->Open();
    if (q->IsEmpty())
        return {};
    return {q->Fields(0)->Value(), q->Fields(1)->Value()};
}

// Marks the number as typed, so that DBEdit_ContaExit looks it up. Code that writes the account
// itself has to reset the flag afterwards, as b_ContaClick does.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit_ContaChange(core::TObject*)
{
    if (Editando())
        PesquisarConta = true;
}

// A typed account number is looked up among the accounts of the title's bank only.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit_ContaExit(core::TObject*)
{
    if (!PesquisarConta)
        return;
    // Dropped before the lookup, because the message and the search dialog below can take the
    // focus from the field, and a repeated exit should return at the test above.
    PesquisarConta = false;
    const QString numero = Campo("NUMERO_CONTA")->AsString().trimmed();
    // Clearing the number clears the account itself; otherwise the title would keep an internal ID
    // with no number showing.
    if (numero.isEmpty()) {
        Campo("SEQUENCIAL_CONTA_CORRENTE")->Clear();
        Campo("NOME_CONTA_CORRENTE")->Clear();
        return;
    }
    try {
        const auto contas = ContasDoBanco(Campo("CODIGO_BANCO")->Value(), numero,
                                          nUtilizaEmpresaLocal == 1 ? Campo("CODIGO_EMPRESA_LOCAL")->Value() : QVariant());
        // One match is taken directly. No match empties the ID and name but leaves the typed
        // number visible, so the user can correct it.
        if (contas.size() < 2) {
            Campo("SEQUENCIAL_CONTA_CORRENTE")->SetValue(contas.isEmpty() ? QVariant() : contas[0].first);
            Campo("NOME_CONTA_CORRENTE")->SetValue(contas.isEmpty() ? QVariant() : contas[0].second);
            return;
        }
        ui::MessageDlg(QStringLiteral("Existem várias contas correntes com o número informado..\r Informe a conta corrente "
                                      "desejada na pesquisa a seguir!"),
                       ui::mtWarning, {ui::mbOK});
        const QVariant escolhida = pesquisaContaCorrente(5);
        Campo("SEQUENCIAL_CONTA_CORRENTE")->SetValue(escolhida);
        // Giving up the choice also clears the number, since it does not say which of the accounts
        // was meant.
        if (!Escolhido(escolhida)) {
            Campo("NUMERO_CONTA")->Clear();
            Campo("NOME_CONTA_CORRENTE")->Clear();
        }
    } catch (const core::EAbort&) {
        // An abort is a deliberate cancellation and must reach the caller. This handler has to
        // come before the general one, which would otherwise absorb it; any other failure resets
        // the account instead.
        throw;
    } catch (const std::exception&) {
        LimpaContaCorrente();
    }
}

// Checks that the account belongs to the title's bank and, for an account tied to a correspondent
// bank, swaps the two sides. The work is done only when account or bank differ from old_conta and
// old_banco, which are renewed at the end. A refused account ends in core::Abort(), so a caller's
// following steps do not run.
void TF_Titulo_Receber_Novo_Detalhe::ValidaContaCorrente()
{
    new_banco = Campo("CODIGO_BANCO")->AsFloat();
    new_conta = Campo("SEQUENCIAL_CONTA_CORRENTE")->AsFloat();
    // A title with a settlement date is left as it is, and old_banco and old_conta are not renewed
    // either.
    if (!Campo("DATA_BAIXA")->IsNull())
        return;
    if (!Campo("NUMERO_CONTA")->IsNull() && (new_conta != old_conta || new_banco != old_banco)) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ValidaConta"), QStringLiteral(R"(SELECT C.NOME, C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, A.CODIGO_BANCO, B.BANCO_CORRESPONDENTE,
       C.SEQ_CONTA_CORRESPONDENTE, CR.NUMERO_CONTA NUMERO_CONTA_CORRES, AR.CODIGO_BANCO BANCO_CORRES,
       CR.NOME NOME_CORRES, C.CODIGO_EMPRESA, B.NOME NOME_BANCO, BR.NOME NOME_BANCO_CORRES
  FROM NORIX_FIN.CONTA_CORRENTE C
  JOIN NORIX_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
  JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CR ON CR.SEQUENCIAL_CONTA_CORRENTE = C.SEQ_CONTA_CORRESPONDENTE
  LEFT JOIN NORIX_FIN.AGENCIA AR ON AR.SEQUENCIAL_AGENCIA = CR.SEQUENCIAL_AGENCIA
  LEFT JOIN NORIX_FIN.BANCO BR ON BR.CODIGO_BANCO = AR.CODIGO_BANCO
 WHERE C.SEQUENCIAL_CONTA_CORRENTE = :CONTA AND A.CODIGO_BANCO = :BANCO)")));
        q->ParamByName(QStringLiteral("CONTA"))->SetAsFloat(new_conta);
        q->ParamByName(QStringLiteral("BANCO"))->SetAsFloat(new_banco);
        q->Open();
        // Refusal sets PesquisarConta so the number is looked up again on the next exit, clears
        // the ID and name, returns to the field and aborts. Since Abort throws, the lines after
        // each call run only for an accepted account.
        const auto recusa = [&](const QString& mensagem) {
            PesquisarConta = true;
            ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
            Campo("SEQUENCIAL_CONTA_CORRENTE")->Clear();
            Campo("NOME_CONTA_CORRENTE")->Clear();
            if (DBEdit_Conta->CanFocus())
                DBEdit_Conta->SetFocus();
            core::Abort();
        };
        if (q->IsEmpty())
            recusa(QStringLiteral("Conta corrente inválida ou não pertence ao banco informado!"));
        const auto v = [&](const char* c) { return q->FieldByName(QLatin1String(c))->Value(); };
        if (nUtilizaEmpresaLocal == 1 && v("CODIGO_EMPRESA").toDouble() != Campo("CODIGO_EMPRESA_LOCAL")->AsFloat())
            recusa(QStringLiteral("A Conta Corrente informada pertence a outra empresa. Por favor verifique!"));
        Campo("NOME_CONTA_CORRENTE")->SetValue(v("NOME"));
        // Both conditions are needed for a swap: the bank is marked as working through a
        // correspondent and the account names one. Otherwise leftovers of an earlier swap are
        // cleared.
        if (v("BANCO_CORRESPONDENTE").toInt() != 1 || v("SEQ_CONTA_CORRESPONDENTE").toDouble() == 0) {
            Campo("SEQ_CONTA_CORRESPONDENTE")->Clear();
            Campo("BANCO_CORRESPONDENTE")->Clear();
        } else {
            // The title moves to the correspondent's account; the chosen one is its correspondent side.
            Campo("SEQUENCIAL_CONTA_CORRENTE")->SetValue(v("SEQ_CONTA_CORRESPONDENTE"));
            Campo("CODIGO_BANCO")->SetValue(v("BANCO_CORRES"));
            Campo("NUMERO_CONTA")->SetValue(v("NUMERO_CONTA_CORRES"));
            Campo("NOME_CONTA_CORRENTE")->SetValue(v("NOME_CORRES"));
            Campo("NOME_BANCO")->SetValue(v("NOME_BANCO_CORRES"));
            // Example: account 10 of bank 5 has account 20 of bank 8 as correspondent. The title
            // ends with SEQUENCIAL_CONTA_CORRENTE 20 and CODIGO_BANCO 8, while
            // SEQ_CONTA_CORRESPONDENTE is 10 and BANCO_CORRESPONDENTE 5. The values come from the
            // query row, so overwriting the title fields above does not disturb them.
            Campo("SEQ_CONTA_CORRESPONDENTE")->SetValue(v("SEQUENCIAL_CONTA_CORRENTE"));
            Campo("BANCO_CORRESPONDENTE")->SetValue(v("CODIGO_BANCO"));
            Campo("NUMERO_CONTA_CORRES")->SetValue(v("NUMERO_CONTA"));
            Campo("NOME_BANCO_CORRESPONDENTE")->SetValue(v("NOME_BANCO"));
            Campo("NOME_CONTA_CORRES")->SetValue(v("NOME"));
        }
    } else if (new_conta != old_conta && !Campo("BANCO_CORRESPONDENTE")->IsNull()) {
        if (Nome("NORIX_FIN.CONTA_CORRENTE", "ATIVA", "SEQUENCIAL_CONTA_CORRENTE", new_conta).toString() == QLatin1String("S")) {
            PesquisarConta = true;
            Campo("SEQUENCIAL_CONTA_CORRENTE")->Clear();
            Aviso(QStringLiteral("Número da conta inválido! Verifique!"), DBEdit_Conta);
        }
    }
    // Without an account number neither side may remain, so the account and its correspondent data
    // are emptied together.
    if (Campo("NUMERO_CONTA")->IsNull())
        for (const char* c : {"SEQUENCIAL_CONTA_CORRENTE", "NOME_CONTA_CORRENTE", "NOME_BANCO_CORRESPONDENTE",
                              "NOME_CONTA_CORRES", "SEQ_CONTA_CORRESPONDENTE", "BANCO_CORRESPONDENTE", "NUMERO_CONTA_CORRES"})
            Campo(c)->Clear();
    // Read from the fields again and not from new_banco and new_conta, because a swap may have
    // changed them. In the example above 8 and 20 are kept, so a second call sees no change; with
    // 5 and 10 it would check the correspondent's account as if newly chosen.
    old_banco = Campo("CODIGO_BANCO")->AsFloat();
    old_conta = Campo("SEQUENCIAL_CONTA_CORRENTE")->AsFloat();
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_IndiceExit(core::TObject*)
{
    const double nacional = LeConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble();
    const QVariant indice = Campo("CODIGO_INDICE")->Value();
    if (Editando()) {
        Campo("DESCRICAO_INDICE")->SetValue(Nome("NORIX_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", indice));
        // An empty index counts as national currency, so the panel is hidden and no quotation is
        // read.
        const bool estrangeira = indice.isValid() && indice.toDouble() != nacional;
        if (estrangeira) {
            // The query is first opened on DUAL just to obtain it, then closed and given its real
            // text. The text must be in place before CODIGO_INDICE is bound.
            auto q = AbreQuery(QStringLiteral("SELECT 1 FROM DUAL"));
            q->Close();
            q->SQL.SetText(QStringLiteral("SELECT TRUNC(SYSDATE) || ' - R$ ' || TO_CHAR(NORIX_FIN.VALOR_INDICE(:CODIGO_INDICE, "
                                          "TRUNC(SYSDATE)), 'FM9999D00000') COTACAO FROM DUAL"));
            q->ParamByName(QStringLiteral("CODIGO_INDICE"))->SetValue(indice);
            q->Open();
            Campo("COTACAO_DIA")->SetValue(q->FieldByName(QStringLiteral("COTACAO"))->Value());
        }
        Panel_Cotacao->SetVisible(estrangeira);
    }
    // Runs in any mode, because it only affects display: the related amounts follow the format
    // VALOR has at that moment.
    const QString formato = Campo("VALOR")->DisplayFormat;
    for (const char* c : {"MULTA", "VALOR_ATUALIZADO", "VALOR_CONVERTIDO", "VALOR_ABERTO", "DESPESAS", "ABATIMENTO"})
        Campo(c)->DisplayFormat = formato;
}

// Interest and fine of a manual title from the collection species' rates. "METODO_C" takes the
// daily interest as an amount and the fine as a percentage of the value; other methods the reverse.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit_ValorExit(core::TObject*)
{
    if (!Editando())
        return;
    const double valor = Campo("VALOR")->AsFloat();
    const double indice = Campo("CODIGO_INDICE")->AsFloat();
    const bool inserindo = lista_->Q_Titulo_Receber->State() == db::dsInsert;
    if (inserindo)
        AbreCotacao();
    if (inserindo || !Campo("CODIGO_INDICE")->IsNull()) {
        const double cotacao = CotacaoIndiceHoje(indice);
        // Example for a new title in an index other than 1, with value 100 and quotation 5:
        // VALOR_ABERTO, VALOR_CONVERTIDO and VALOR_ATUALIZADO become 500, while
        // VALOR_TOTAL_CONVERTIDO keeps the 100 in the index's own unit. For an existing title the
        // open value and that total are not touched.
        if (inserindo && indice != 1) {
            Campo("VALOR_ABERTO")->SetAsFloat(valor * cotacao);
            Campo("VALOR_TOTAL_CONVERTIDO")->SetAsFloat(valor);
        }
        Campo("VALOR_CONVERTIDO")->SetAsFloat(valor * cotacao);
        Campo("VALOR_ATUALIZADO")->SetAsFloat(valor * cotacao);
        // Only the two rates are read from Q_Cotacao. They depend on index, date, origin and
        // billed rate, not on the totals written just above, so the earlier opening is still good
        // for them. When the query is not open, the quotation already used for the conversion is
        // stored.
        if (Q_Cotacao && Q_Cotacao->Active()) {
            Campo("VALOR_CAMBIO")->SetValue(Q_Cotacao->FieldByName(QStringLiteral("VALOR_CAMBIO"))->Value());
            Campo("COTACAO_HOJE")->SetValue(Q_Cotacao->FieldByName(QStringLiteral("COTACAO_HOJE"))->Value());
        } else {
            Campo("COTACAO_HOJE")->SetAsFloat(cotacao);
        }
    }
    const QVariant nacional = LeConfiguracao(QStringLiteral("MOEDA_NACIONAL"));
    const bool estrangeira = !Campo("CODIGO_INDICE")->IsNull() && Campo("CODIGO_INDICE")->AsFloat() != nacional.toDouble();
    MostraPaineisMoeda(estrangeira);
    if (estrangeira)
        Lb_MoedaEstrangeira->SetCaption(CifraIndice(indice));
    if (AdrockDBRadioGroup1->ItemIndex() != 0)
        return;
    const auto metodo = [](const char* config) {
        try {
            return LeConfiguracao(QLatin1String(config)).toString().toUpper();
        } catch (const std::exception&) {
            // A setting that cannot be read gives an empty text, which is not "METODO_C", so
            // interest is then a percentage and the fine an amount.
            return QString();
        }
    };
    // Example with value 1000 and mora 0.1: normally 1000 * 0.1 / 100 = 1.00 per day, with
    // "METODO_C" 0.10 per day. A rate taken from the species also locks the field, so typing
    // cannot contradict it; with no rate the field is open and its content is kept.
    if (mora != 0) {
        Campo("MORA_DIARIA")->SetAsFloat(metodo("CALCULO_MORA") == QLatin1String("METODO_C") ? mora : valor * mora / 100);
        ProtegeControle(*DBEdit_Mora, false);
    } else {
        ProtegeControle(*DBEdit_Mora, true);
    }
    if (multa != 0) {
        // Example with value 1000 and multa 2: "METODO_C" gives 1000 * 2 / 100 = 20.00, other
        // methods give 2.00.
        Campo("MULTA")->SetAsFloat(metodo("CALCULO_MULTA") == QLatin1String("METODO_C") ? valor * multa / 100 : multa);
        ProtegeControle(*DBEdit_Multa, false);
    } else {
        ProtegeControle(*DBEdit_Multa, true);
    }
}

// The discount date is opened while the discount is being entered; DBEdit_DescontoExit then
// settles it through AjustaDataDesconto.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit_DescontoEnter(core::TObject*)
{
    ProtegeControle(*DBDate_Desconto, true);
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit_DescontoExit(core::TObject*)
{
    // An emptied discount is stored as 0, before AjustaDataDesconto is called.
    if (Editando() && Campo("DESCONTO")->IsNull())
        Campo("DESCONTO")->SetAsFloat(0);
    AjustaDataDesconto();
}

void TF_Titulo_Receber_Novo_Detalhe::DBDate_VencimentoOriginalExit(core::TObject*)
{
    // The due date follows the original one only for a new title or when gerou_parcela is 1. In
    // other cases a due date that was changed later stays, even if the original date is visited.
    if (lista_->Q_Titulo_Receber->State() != db::dsInsert && gerou_parcela != 1)
        return;
    Campo("DATA_VENCIMENTO")->SetValue(Campo("DATA_VENCIMENTO_ORIGINAL")->Value());
}

void TF_Titulo_Receber_Novo_Detalhe::AdrockDBRadioGroup1Change(core::TObject*)
{
    AjustaBotaoAprovacao();
    const int i = AdrockDBRadioGroup1->ItemIndex();
    // Both branches below start by reopening client, empenho and bank, which undoes locks left by
    // a previous choice; the bank may have been locked by a collection species.
    const auto basico = [&] {
        ProtegeControle(*DBEdit_Cliente, true);
        b_cliente->SetEnabled(true);
        ProtegeControle(*DBEdit_Empenho, true);
        b_Empenho->SetEnabled(true);
        ProtegeControle(*DBEdit_Banco, true);
        b_Banco->SetVisible(true);
    };
    if (i == 2 || i == 1) {
        // Option 1 drops the client already on the title, so it has to be entered again. Outside
        // editing the option only rearranges the controls.
        if (i == 1 && Editando())
            Campo("CODIGO_CLIENTE")->Clear();
        basico();
        Lb_Documento->SetVisible(i == 2);
        DBText_Documento->SetVisible(i == 2);
        ProtegeControle(*DBEdit_Emitente, true);
    } else {
        basico();
        Lb_Documento->SetVisible(false);
        DBText_Documento->SetVisible(false);
        ProtegeControle(*DBEdit_Emitente, LeConfiguracao(QStringLiteral("UTILIZA_EMITENTE_TITULO")).toInt() != 0);
    }
    // Comes last because it depends on the bank's final state: the account can be typed only where
    // the bank can.
    ProtegeControle(*DBEdit_Conta, !DBEdit_Banco->ReadOnly());
}

// The exchange figures of the title: what its exchange contracts paid, what is left at today's
// quotation, and the rate of the day (a billed title's own rate when it has one).
void TF_Titulo_Receber_Novo_Detalhe::AbreCotacao()
{
    // Created once with the form as owner and reused; later calls only bind new values. The sums
    // have no GROUP BY, so one row comes back even without exchange contracts. Example: total
    // 1000, contracts 400 and quotation 5 give 400 settled, 600 open and 600 * 5 = 3000.00
    // converted.
    if (!Q_Cotacao)
        Q_Cotacao = CriaQuery(this, QStringLiteral("Q_Cotacao"), QStringLiteral(R"(SELECT /*PRG #4050*/
       NVL(SUM(MC.VALOR), 0) VALOR_LIQUIDADO_CONVERSAO,
       NVL(:VALOR_TOTAL, 0) - NVL(SUM(MC.VALOR), 0) VALOR_ABERTO_CONVERSAO,
       ROUND((NVL(:VALOR_TOTAL, 0) - NVL(SUM(MC.VALOR), 0)) * NVL(:COTACAO_HOJE, 0), 2) VALOR_LIQUIDADO,
       ROUND(NVL(:VALOR_LIQUIDO_E1, 0) * NVL(:COTACAO_HOJE, 0), 2) VALOR_LIQE1_CONVERSAO,
       ROUND(NVL(:VALOR_LIQUIDO_E2, 0) * NVL(:COTACAO_HOJE, 0), 2) VALOR_LIQE2_CONVERSAO,
       DECODE(:ORIGEM, 'F', NVL(:VALOR, NORIX_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE)),
              NORIX_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE)) VALOR_CAMBIO,
       DECODE(NVL(NORIX_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE), 0), 0,
              NORIX_FIN.VALOR_INDICE(:CODIGO_INDICE, TRUNC(SYSDATE) - 1),
              NORIX_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE)) COTACAO_HOJE
  FROM NORIX_FIN.RECEBIMENTO_FATURA F
  JOIN NORIX_FIN.MOVIMENTO_CONTRATO_CAMBIO MC ON MC.ID_MOVIMENTO_CONTRATO_CAMBIO = F.ID_MOVIMENTO_CONTRATO_CAMBIO
  JOIN NORIX_FIN.CONTRATO_CAMBIO C ON C.ID_CONTRATO_CAMBIO = MC.ID_CONTRATO_CAMBIO
 WHERE F.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)"));
    Q_Cotacao->Close();
    const auto p = [this](const char* nome) { return Q_Cotacao->ParamByName(QLatin1String(nome)); };
    p("HOJE")->DataType = db::ftDateTime;
    // The :HOJE parameter receives the title's issue date and not the system date. A null or zero
    // quotation on that date makes COTACAO_HOJE fall back to the one of the day before the
    // server's current date.
    p("HOJE")->SetValue(Campo("DATA_EMISSAO")->Value());
    p("ORIGEM")->SetAsString(Origem());
    // A billed title brings the rate it was billed at.
    p("VALOR")->DataType = db::ftFloat;
    // The field may be absent from the list's query, hence FindField and the null test. A null
    // rate makes the statement's NVL take the quotation instead; for origins other than 'F' the
    // billed rate is ignored.
    const db::TField* faturado = lista_->Q_Titulo_Receber->FindField(QStringLiteral("VALOR_CAMBIO_FATURAMENTO"));
    p("VALOR")->SetValue(faturado ? faturado->Value() : QVariant());
    p("CODIGO_INDICE")->SetValue(Campo("CODIGO_INDICE")->Value());
    p("COTACAO_HOJE")->DataType = db::ftFloat;
    p("COTACAO_HOJE")->SetValue(Campo("COTACAO_HOJE")->Value());
    p("SEQUENCIAL_TITULO_RECEBER")->SetValue(Campo("CHAVE")->Value());
    // The net values come from the summary only when it is open and has a row; otherwise 0 is
    // bound and their conversions are 0.
    const bool resumo = Q_Resumo->Active() && !Q_Resumo->IsEmpty();
    p("VALOR_LIQUIDO_E1")->DataType = db::ftFloat;
    p("VALOR_LIQUIDO_E1")->SetValue(resumo ? Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDO_E1"))->Value() : QVariant(0));
    p("VALOR_LIQUIDO_E2")->DataType = db::ftFloat;
    p("VALOR_LIQUIDO_E2")->SetValue(resumo ? Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDO_E2"))->Value() : QVariant(0));
    p("VALOR_TOTAL")->DataType = db::ftFloat;
    p("VALOR_TOTAL")->SetValue(Campo("VALOR_TOTAL_CONVERTIDO")->Value());
    Q_Cotacao->Open();
    // Done after every opening, once the result's fields are available, and applied to rates as
    // well as amounts: a rate of 5.1234 is displayed with two decimals, while its stored value is
    // unchanged.
    for (int i = 0; i < Q_Cotacao->FieldCount(); ++i)
        Q_Cotacao->Fields(i)->DisplayFormat = QStringLiteral(",0.00");
}
