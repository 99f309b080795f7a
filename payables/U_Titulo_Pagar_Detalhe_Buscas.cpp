// The header's code fields of the payable title detail: the search each button (and F3) opens, and
// the check that leaving the field runs; a searched code is treated exactly as a typed one.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "core/Exceptions.h"

using namespace U_NORIX;

namespace {

// Shared by both company searches, b_EmpresaClick and B_LocalClick. The code is column 1 and the
// name column 2, and both searches ask for column 1 back, so the column order cannot change
// without their Open arguments.
const QString SqlEmpresasPermitidas = QStringLiteral(
    "SELECT /*PRG #4044*/ E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NORIX_FIS.EMPRESA E\n"
    " WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORIX.EMPRESAS_PERMITIDAS)");

// Tells a picked value from none: an invalid or null variant means that the search gave nothing.
// Zero and an empty string still count as picked, so judging the value itself is left to the
// handlers.
bool Escolhido(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

// Reads one column of the row whose key equals the value. Table and column names come from
// literals in this file; what the user typed goes only into the value.
QVariant Nome(const char* tabela, const char* coluna, const char* chave, const QVariant& valor)
{
    return BuscaValorCampo(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave), QString(), valor);
}

} // namespace

// The pattern of the searches below: focus the code field, open the search, store the pick in the
// record, then call the exit handler by hand, since setting the value does not leave the control.
// The search opens even when the record is not being edited, and the pick is then dropped.
void TF_Titulo_Pagar_Detalhe::b_EmpresaClick(core::TObject* Sender)
{
    // CanFocus is asked first because a hidden or disabled control cannot take the focus.
    if (DBEdit20->CanFocus())
        DBEdit20->SetFocus();
    const QVariant empresa = F_PesquisaGlobal5->Open(SqlEmpresasPermitidas, 1, 2, 1, pgWordSearch);
    if (!Escolhido(empresa) || !Editando())
        return;
    Campo("CODIGO_EMPRESA")->SetValue(empresa);
    DBEdit20Exit(DBEdit20);
}

// An empty field, or a record not in edit, leaves everything as it was. Permission is checked on
// the control's text while the name is looked up from the field's value, so the two must agree
// when this runs; b_EmpresaClick sets the field before calling it.
void TF_Titulo_Pagar_Detalhe::DBEdit20Exit(core::TObject* Sender)
{
    if (DBEdit20->Text().trimmed().isEmpty() || !Editando())
        return;
    // The permission check comes before the name is filled, so an exception raised there leaves
    // the old name in place. StrToFloat also raises on text that is not a number, which stops the
    // remaining steps.
    VerificaEmpresaPermitida(core::StrToFloat(DBEdit20->Text().trimmed()), DBEdit20);
    AplicaLocalCobrancaUsuario();
    Campo("RAZAO_SOCIAL_EMPRESA")->SetAsString(
        Nome("NORIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Campo("CODIGO_EMPRESA")->Value()).toString());
}

void TF_Titulo_Pagar_Detalhe::B_LocalClick(core::TObject* Sender)
{
    if (DBEdit13->CanFocus())
        DBEdit13->SetFocus();
    const QVariant empresa = F_PesquisaGlobal5->Open(SqlEmpresasPermitidas, 1, 2, 1, pgWordSearch);
    if (!Escolhido(empresa) || !Editando())
        return;
    Campo("CODIGO_EMPRESA_LOCAL")->SetValue(empresa);
    DBEdit13Exit(DBEdit13);
}

// Same steps as DBEdit20Exit, for the company in CODIGO_EMPRESA_LOCAL. AplicaLocalCobrancaUsuario
// is not called here: it follows a change of CODIGO_EMPRESA, not of this field.
void TF_Titulo_Pagar_Detalhe::DBEdit13Exit(core::TObject* Sender)
{
    if (DBEdit13->Text().trimmed().isEmpty() || !Editando())
        return;
    VerificaEmpresaPermitida(core::StrToFloat(DBEdit13->Text().trimmed()), DBEdit13);
    Campo("RAZAO_SOCIAL_LOCAL")->SetAsString(
        Nome("NORIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Campo("CODIGO_EMPRESA_LOCAL")->Value()).toString());
}

// Lists the title kinds linked to the user through ESPECIE_TITULO_USUARIO, the same restriction
// that DBEdit15Exit puts on a typed code. The two queries must change together, or the list would
// offer codes that the exit refuses.
void TF_Titulo_Pagar_Detalhe::B_EspecieClick(core::TObject* Sender)
{
    if (DBEdit15->CanFocus())
        DBEdit15->SetFocus();
    // F_PesquisaGlobal is shared by several searches, so its query is closed before the SQL is
    // replaced, and ResultField and WordSearch are set again; otherwise the settings of the
    // previous search would still apply.
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.SetText(QStringLiteral(
        "SELECT /*PRG #4044*/ E.DESCRICAO \"Descrição\", E.CODIGO_ESPECIE \"Código\"\n"
        "  FROM NORIX_FIN.ESPECIE_TITULO E\n"
        " WHERE EXISTS (SELECT 1 FROM NORIX_FIN.ESPECIE_TITULO_USUARIO U\n"
        "                WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = :USUARIO)\n"
        " ORDER BY E.DESCRICAO"));
    // The name is trimmed and put in upper case before the comparison, so the USUARIO column has
    // to hold upper-case names to match.
    q->ParamByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco().trimmed().toUpper());
    // Column 2 is CODIGO_ESPECIE, the value stored in the record. WordSearch is off because this
    // SQL has no :WordSearch parameter.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = false;
    const QVariant especie = F_PesquisaGlobal->Open();
    if (!Escolhido(especie) || !Editando())
        return;
    Campo("CODIGO_ESPECIE")->SetValue(especie);
    DBEdit15Exit(DBEdit15);
}

// Unlike the company and supplier exits, this one does not let an empty field pass: it goes on to
// the refusal below, so a record in edit needs a kind before the user can get past this check.
void TF_Titulo_Pagar_Detalhe::DBEdit15Exit(core::TObject* Sender)
{
    if (!Editando())
        return;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_EspeciePermitida"), QStringLiteral(
        "SELECT /*PRG #4044*/ E.DESCRICAO FROM NORIX_FIN.ESPECIE_TITULO E\n"
        " WHERE E.CODIGO_ESPECIE = :CODIGO_ESPECIE\n"
        "   AND EXISTS (SELECT 1 FROM NORIX_FIN.ESPECIE_TITULO_USUARIO U\n"
        "                WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = :USUARIO)")));
    q->ParamByName(QStringLiteral("CODIGO_ESPECIE"))->SetAsString(DBEdit15->Text().trimmed());
    q->ParamByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco().trimmed().toUpper());
    q->Open();
    const QString descricao = q->IsEmpty() ? QString() : q->Fields(0)->AsString();
    // An empty description is treated like a missing row, so a kind registered without a
    // description is refused as well.
    if (DBEdit15->Text().trimmed().isEmpty() || descricao.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"),
                       ui::mtInformation, {ui::mbOK});
        // Control, code and description are emptied together so that no part of the refused kind
        // stays in the record. Abort then ends the handler before the description is written
        // below.
        DBEdit15->SetText(QString());
        Campo("CODIGO_ESPECIE")->Clear();
        Campo("DESCRICAO_ESPECIE_TITULO")->Clear();
        core::Abort();
    }
    Campo("DESCRICAO_ESPECIE_TITULO")->SetAsString(descricao);
}

// Offers suppliers with SITUACAO 'A' whose entity appears in V_ENTIDADE. The blocked state is not
// filtered here; DBEdit2Exit tests it after the pick.
void TF_Titulo_Pagar_Detalhe::b_FornecedorClick(core::TObject* Sender)
{
    if (DBEdit2->CanFocus())
        DBEdit2->SetFocus();
    const QVariant fornecedor = F_PesquisaGlobal5->Open(QStringLiteral(
        "SELECT /*PRG #4044*/ F.RAZAO_SOCIAL \"Nome\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CNPJ\",\n"
        "       F.NOME_FANTASIA \"Nome Fantasia\"\n"
        "  FROM NORIX_MAT.FORNECEDOR F\n"
        " WHERE F.SITUACAO = 'A' AND F.ID_ENTIDADE IN (SELECT V.ID_ENTIDADE FROM NORIX_VEN.V_ENTIDADE V)"),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(fornecedor) || !Editando())
        return;
    Campo("CODIGO_FORNECEDOR")->SetValue(fornecedor);
    DBEdit2Exit(DBEdit2);
}

// Copies the supplier's data into the record first and tests afterwards whether the supplier may
// be used, so the copied fields stay filled when one of the two refusals aborts.
void TF_Titulo_Pagar_Detalhe::DBEdit2Exit(core::TObject* Sender)
{
    if (DBEdit2->Text().trimmed().isEmpty() || !Editando())
        return;
    // SITUACAO means two things here: the WHERE tests the table's column, while the value read
    // later is the result of the SITUACAO_FORNECEDOR function under the same name. A row with 'A'
    // in the table can therefore still come back as 'B'.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Fornecedor"), QStringLiteral(
        "SELECT /*PRG #4044*/ CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, NORIX_MAT.SITUACAO_FORNECEDOR(CODIGO_FORNECEDOR) SITUACAO,\n"
        "       TIPO_PESSOA, ID_ENTIDADE\n"
        "  FROM NORIX_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND SITUACAO = 'A'")));
    q->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Campo("CODIGO_FORNECEDOR")->Value());
    q->Open();
    if (q->IsEmpty()) {
        Campo("RAZAO_SOCIAL_FORNECEDOR")->Clear();
        return;
    }
    Campo("RAZAO_SOCIAL_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
    Campo("CGC_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("CGC"))->Value());
    Campo("TIPO_PESSOA_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("TIPO_PESSOA"))->Value());
    // A supplier without a linked entity skips this test; there is no entity whose state could be
    // asked.
    const db::TField* entidade = q->FieldByName(QStringLiteral("ID_ENTIDADE"));
    if (!entidade->IsNull() && !EntidadeAtiva(entidade->AsFloat())) {
        ui::MessageDlg(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro "
                                      "de Entidades! "),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // The focus goes back to the field before the abort because nothing after Abort runs.
    if (q->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("B")) {
        ui::Application->MessageBox(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"),
                                    QStringLiteral("Fornecedor bloqueado"), ui::MB_OK | ui::MB_ICONWARNING);
        if (DBEdit2->CanFocus())
            DBEdit2->SetFocus();
        core::Abort();
    }
}

void TF_Titulo_Pagar_Detalhe::b_BancoClick(core::TObject* Sender)
{
    if (DBEdit10->CanFocus())
        DBEdit10->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ NOME \"Banco\", CODIGO_BANCO \"Código\" FROM NORIX_FIN.BANCO\n"
                                  " WHERE UPPER(NOME) LIKE :WordSearch ORDER BY NOME"));
    // Column 2 is CODIGO_BANCO. WordSearch is on because the SQL filters by :WordSearch; the
    // comparison is with UPPER(NOME), so a pattern matches only in upper case.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant banco = F_PesquisaGlobal->Open();
    if (!Escolhido(banco) || !Editando())
        return;
    Campo("CODIGO_BANCO")->SetValue(banco);
    DBEdit10Exit(DBEdit10);
}

// Leaving the field only refreshes the bank's name; the code itself is not checked here.
void TF_Titulo_Pagar_Detalhe::DBEdit10Exit(core::TObject* Sender)
{
    if (DBEdit10->Text().trimmed().isEmpty() || !Editando())
        return;
    Campo("NOME_BANCO")->SetAsString(Nome("NORIX_FIN.BANCO", "NOME", "CODIGO_BANCO", Campo("CODIGO_BANCO")->Value()).toString());
}

void TF_Titulo_Pagar_Detalhe::b_indiceClick(core::TObject* Sender)
{
    if (DBEdit4->CanFocus())
        DBEdit4->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ DESCRICAO \"Descricao\", CODIGO_INDICE \"Código\" "
                                  "FROM NORIX_FIN.INDICE ORDER BY DESCRICAO"));
    // This SQL lists the table without :WordSearch, so the word filter is turned off explicitly:
    // b_BancoClick leaves it on in the same shared window.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = false;
    const QVariant indice = F_PesquisaGlobal->Open();
    if (!Escolhido(indice) || !Editando())
        return;
    Campo("CODIGO_INDICE")->SetValue(indice);
    DBEdit4Exit(DBEdit4);
}

// Lists contracts of the record's supplier plus those with no supplier of their own, provided the
// contract type names one. With supplier 50, a contract of 50 and one with a null supplier appear,
// while one of 60 does not. The exit check is not called, since the list already applies its type
// and supplier conditions.
void TF_Titulo_Pagar_Detalhe::B_ContratoClick(core::TObject* Sender)
{
    if (DBEdit18->CanFocus())
        DBEdit18->SetFocus();
    const QVariant contrato = F_PesquisaGlobal5->Open(QStringLiteral(R"(SELECT /*PRG #4044*/ C.CODIGO_EMPRESA "Empresa", C.ID_CONTRATO "Contrato",
       NVL(C.CODIGO_FORNECEDOR, TC.CODIGO_FORNECEDOR_TIT) "Fornecedor", C.DATA_EMISSAO "Emissão",
       C.DATA_VENCIMENTO "Vencimento", C.VALOR "Valor"
  FROM NORIX_FIN.CONTRATO C
  JOIN NORIX_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO
 WHERE TC.TIPO IN ('FO', 'DP', 'CG')
   AND NVL(C.CODIGO_FORNECEDOR, TC.CODIGO_FORNECEDOR_TIT) IS NOT NULL
   AND (C.CODIGO_FORNECEDOR = %1 OR C.CODIGO_FORNECEDOR IS NULL)
 ORDER BY C.ID_CONTRATO)").arg(QString::number(Campo("CODIGO_FORNECEDOR")->AsInteger())),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(contrato) || !Editando())
        return;
    Campo("ID_CONTRATO")->SetValue(contrato);
}

// Checks the contract only when RG_Origem is 'T' and a number is present. The edit state is not
// tested and nothing is written to the record: the query just has to find a row of the accepted
// types that belongs to this supplier or to none.
void TF_Titulo_Pagar_Detalhe::DBEdit18Exit(core::TObject* Sender)
{
    if (RG_Origem->Value() != QLatin1String("T") || DBEdit18->Text().trimmed().isEmpty())
        return;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Contrato"), QStringLiteral(R"(SELECT /*PRG #4044*/ C.ID_CONTRATO
  FROM NORIX_FIN.CONTRATO C
  JOIN NORIX_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO
 WHERE C.ID_CONTRATO = :ID_CONTRATO AND TC.TIPO IN ('FO', 'DP', 'CG')
   AND (C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR OR C.CODIGO_FORNECEDOR IS NULL))")));
    q->ParamByName(QStringLiteral("ID_CONTRATO"))->SetAsFloat(core::StrToFloat(DBEdit18->Text().trimmed()));
    q->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Campo("CODIGO_FORNECEDOR")->Value());
    q->Open();
    if (!q->IsEmpty())
        return;
    ui::MessageDlg(QStringLiteral("Este contrato não pertence a este fornecedor !"), ui::mtWarning, {ui::mbOK});
    if (DBEdit18->CanFocus())
        DBEdit18->SetFocus();
    core::Abort();
}

// Lists the enrolments whose course belongs to the title's company, so CODIGO_EMPRESA has to be
// filled before the search can find the right ones.
void TF_Titulo_Pagar_Detalhe::b_MatriculaClick(core::TObject* Sender)
{
    if (dbdtDocumento->CanFocus())
        dbdtDocumento->SetFocus();
    const QVariant matricula = F_PesquisaGlobal5->Open(QStringLiteral(R"(SELECT /*PRG #4044*/ M.ID_MATRICULA "Matricula", S.ANO "Ano", P.ID_PESSOA "Código", P.NOME "Aluno",
       M.SITUACAO "Situação"
  FROM NORIX_ACAD.MATRICULA M
  JOIN NORIX_ACAD.PESSOA P ON P.ID_PESSOA = M.ID_PESSOA
  JOIN NORIX_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE
  JOIN NORIX_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO
 WHERE C.CODIGO_EMPRESA = %1
 ORDER BY P.NOME, S.ANO)").arg(QString::number(Campo("CODIGO_EMPRESA")->AsInteger())),
        1, 1, 1, pgWordSearch);
    if (!Escolhido(matricula) || !Editando())
        return;
    // DOCUMENTO is a text field, so the id goes through a whole number and is stored as digits
    // without a decimal part.
    Campo("DOCUMENTO")->SetAsString(QString::number(matricula.toLongLong()));
}

void TF_Titulo_Pagar_Detalhe::btnOrdemVendaClick(core::TObject* Sender)
{
    if (edtOrdemExp->CanFocus())
        edtOrdemExp->SetFocus();
    const QVariant ordem = F_PesquisaGlobal5->Open(QStringLiteral(R"(SELECT /*PRG #7801*/ DESCRICAO "Descrição", ID_ORDEM_VENDA "Nº Orden de Venda",
       NUMERO_REFERENCIA_FRIGORIFICO "N° Ref. Frigorífico", NUMERO_REFERENCIA_CLIENTE "N° Ref. Cliente"
  FROM NORIX_VEN.ORDEM_VENDA)"),
        2, 1, 1, pgWordSearch);
    if (!Escolhido(ordem) || !Editando())
        return;
    Campo("ID_ORDEM_VENDA")->SetValue(ordem);
    edtOrdemExpExit(edtOrdemExp);
}

// Touches only the caption, not the record, so it needs no edit state. An empty field clears the
// caption, which keeps the description of an earlier order from staying on screen.
void TF_Titulo_Pagar_Detalhe::edtOrdemExpExit(core::TObject* Sender)
{
    const QString ordem = edtOrdemExp->Text().trimmed();
    lblOrdemVenda->SetCaption(ordem.isEmpty() ? QString()
                                              : Nome("NORIX_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA",
                                                     core::StrToFloat(ordem))
                                                    .toString());
}

// The supplier is required first because the payees come from the bank accounts registered for
// that supplier's entity. In the query F2 is the title's supplier and F the payee; column 1, the
// payee's code, is what comes back.
void TF_Titulo_Pagar_Detalhe::btnFavorecidoClick(core::TObject* Sender)
{
    if (Campo("CODIGO_FORNECEDOR")->IsNull()) {
        ui::MessageDlg(QStringLiteral("Informe o Fornecedor!"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    if (edtFavorecido->CanFocus())
        edtFavorecido->SetFocus();
    const QVariant favorecido = F_PesquisaGlobal5->Open(QStringLiteral(R"(SELECT /*PRG #4044*/ F.CODIGO_FORNECEDOR "Código", F.RAZAO_SOCIAL "Razão Social",
       CCE.CONTA || '-' || CCE.DIGITO_CONTA "Conta", CCE.AGENCIA || '-' || CCE.DIGITO_AGENCIA "Agência", F.CGC "CNPJ"
  FROM NORIX_FIN.CONTA_CORRENTE_ENTIDADE CCE
  JOIN NORIX_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO
  JOIN NORIX_MAT.FORNECEDOR F2 ON F2.ID_ENTIDADE = CCE.ID_ENTIDADE
 WHERE F2.CODIGO_FORNECEDOR = %1)").arg(QString::number(Campo("CODIGO_FORNECEDOR")->AsInteger())),
        1, 2, 3, pgWordSearch);
    if (!Escolhido(favorecido) || !Editando())
        return;
    Campo("CODIGO_FAVORECIDO")->SetValue(favorecido);
    edtFavorecidoExit(edtFavorecido);
}

// Fills the payee's data from the account that links the supplier to the payee. A null or zero
// code means no payee and is left alone. The guard reads the record's field rather than the
// control's text, and btnFavorecidoClick sets that field before the call.
void TF_Titulo_Pagar_Detalhe::edtFavorecidoExit(core::TObject* Sender)
{
    if (Campo("CODIGO_FAVORECIDO")->IsNull() || Campo("CODIGO_FAVORECIDO")->AsFloat() == 0 || !Editando())
        return;
    // One payee can have several accounts under the same supplier. Only the first row is read
    // below, so the ORDER BY settles the choice: the account with the lowest
    // ID_CONTA_CORRENTE_ENTIDADE is used.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Favorecido"), QStringLiteral(R"(SELECT /*PRG #4044*/ F.ID_ENTIDADE, F.RAZAO_SOCIAL, F.CGC, F.TIPO_PESSOA, CCE.CODIGO_BANCO, CCE.AGENCIA,
       CCE.DIGITO_AGENCIA, CCE.CONTA, CCE.DIGITO_CONTA, B.NOME, CCE.TIPO_PESSOA_FAVORECIDO
  FROM NORIX_FIN.CONTA_CORRENTE_ENTIDADE CCE, NORIX_MAT.FORNECEDOR F, NORIX_MAT.FORNECEDOR F2, NORIX_FIN.BANCO B
 WHERE F.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO AND CCE.CODIGO_BANCO = B.CODIGO_BANCO
   AND CCE.ID_ENTIDADE_FAVORECIDO = F.ID_ENTIDADE AND CCE.ID_ENTIDADE = F2.ID_ENTIDADE
   AND F2.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR
 ORDER BY CCE.ID_CONTA_CORRENTE_ENTIDADE)")));
    q->ParamByName(QStringLiteral("CODIGO_FAVORECIDO"))->SetValue(Campo("CODIGO_FAVORECIDO")->Value());
    q->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Campo("CODIGO_FORNECEDOR")->Value());
    q->Open();
    if (q->IsEmpty()) {
        for (const char* c : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            Campo(c)->Clear();
        ui::MessageDlg(QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    const auto texto = [&](const char* c) { return q->FieldByName(QLatin1String(c))->AsString(); };
    Campo("RAZAO_FAVORECIDO")->SetAsString(texto("RAZAO_SOCIAL"));
    Campo("CGC_FAVORECIDO")->SetAsString(texto("CGC"));
    // These three are joined texts: agency 1234 with digit 5 becomes "1234-5". The fields ending
    // in _CCE below keep the same parts separate, so the digits need not be cut out of the joined
    // text again.
    Campo("BANCO_FAV")->SetAsString(texto("CODIGO_BANCO") + QLatin1Char('-') + texto("NOME"));
    Campo("CODIGO_AGENCIA_FAV")->SetAsString(texto("AGENCIA") + QLatin1Char('-') + texto("DIGITO_AGENCIA"));
    Campo("CONTA_CORRENTE_FAV")->SetAsString(texto("CONTA") + QLatin1Char('-') + texto("DIGITO_CONTA"));
    Campo("CODIGO_BANCO_FAVORECIDO_CCE")->SetValue(q->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value());
    Campo("TIPO_PESSOA_FAVORECIDO_CCE")->SetAsString(texto("TIPO_PESSOA_FAVORECIDO"));
    Campo("CONTA_FAVORECIDO_CCE")->SetAsString(texto("CONTA"));
    Campo("DIGITO_CONTA_FAVORECIDO_CCE")->SetAsString(texto("DIGITO_CONTA"));
    Campo("AGENCIA_FAVORECIDO_CCE")->SetAsString(texto("AGENCIA"));
    Campo("DIGITO_AGENCIA_CCE")->SetAsString(texto("DIGITO_AGENCIA"));
    // The person type of the account row, not the one in FORNECEDOR, picks both the label and the
    // mask. 'J' gives CNPJ and any other value, an empty one included, gives CPF.
    const QString tipo = texto("TIPO_PESSOA_FAVORECIDO");
    lblCNPJ->SetCaption(tipo == QLatin1String("J") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
    Reabre(Q_Aux, "TIPO_ENTIDADE", tipo);
    // The mask comes from the row of Q_Aux just reopened for this type. With no row the mask is
    // emptied, so that the mask of a previous payee does not stay on the field.
    Campo("CGC_FAVORECIDO")->EditMask = Q_Aux->IsEmpty() ? QString() : Q_Aux->FieldByName(QStringLiteral("MASCARA"))->AsString();
}
