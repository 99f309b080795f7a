// The header's code fields of the payable title detail: the search each button (and F3) opens, and
// the check that leaving the field runs; a searched code is treated exactly as a typed one.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/Exceptions.h"

using namespace U_NORIX;

namespace {

const QString SqlEmpresasPermitidas = QStringLiteral(
    "SELECT /*PRG #4044*/ E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NORIX_FIS.EMPRESA E\n"
    " WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORIX.EMPRESAS_PERMITIDAS)");

bool Escolhido(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

QVariant Nome(const char* tabela, const char* coluna, const char* chave, const QVariant& valor)
{
    return BuscaValorCampo(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave), QString(), valor);
}

} // namespace

void TF_Titulo_Pagar_Detalhe::b_EmpresaClick(core::TObject* Sender)
{
    if (DBEdit20->CanFocus())
        DBEdit20->SetFocus();
    const QVariant empresa = F_PesquisaGlobal5->Open(SqlEmpresasPermitidas, 1, 2, 1, pgWordSearch);
    if (!Escolhido(empresa) || !Editando())
        return;
    Campo("CODIGO_EMPRESA")->SetValue(empresa);
    DBEdit20Exit(DBEdit20);
}

void TF_Titulo_Pagar_Detalhe::DBEdit20Exit(core::TObject* Sender)
{
    if (DBEdit20->Text().trimmed().isEmpty() || !Editando())
        return;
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

void TF_Titulo_Pagar_Detalhe::DBEdit13Exit(core::TObject* Sender)
{
    if (DBEdit13->Text().trimmed().isEmpty() || !Editando())
        return;
    VerificaEmpresaPermitida(core::StrToFloat(DBEdit13->Text().trimmed()), DBEdit13);
    Campo("RAZAO_SOCIAL_LOCAL")->SetAsString(
        Nome("NORIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Campo("CODIGO_EMPRESA_LOCAL")->Value()).toString());
}

void TF_Titulo_Pagar_Detalhe::B_EspecieClick(core::TObject* Sender)
{
    if (DBEdit15->CanFocus())
        DBEdit15->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.SetText(QStringLiteral(
        "SELECT /*PRG #4044*/ E.DESCRICAO \"Descrição\", E.CODIGO_ESPECIE \"Código\"\n"
        "  FROM NORIX_FIN.ESPECIE_TITULO E\n"
        " WHERE EXISTS (SELECT 1 FROM NORIX_FIN.ESPECIE_TITULO_USUARIO U\n"
        "                WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = :USUARIO)\n"
        " ORDER BY E.DESCRICAO"));
    q->ParamByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco().trimmed().toUpper());
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = false;
    const QVariant especie = F_PesquisaGlobal->Open();
    if (!Escolhido(especie) || !Editando())
        return;
    Campo("CODIGO_ESPECIE")->SetValue(especie);
    DBEdit15Exit(DBEdit15);
}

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
    if (DBEdit15->Text().trimmed().isEmpty() || descricao.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"),
                       ui::mtInformation, {ui::mbOK});
        DBEdit15->SetText(QString());
        Campo("CODIGO_ESPECIE")->Clear();
        Campo("DESCRICAO_ESPECIE_TITULO")->Clear();
        core::Abort();
    }
    Campo("DESCRICAO_ESPECIE_TITULO")->SetAsString(descricao);
}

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

void TF_Titulo_Pagar_Detalhe::DBEdit2Exit(core::TObject* Sender)
{
    if (DBEdit2->Text().trimmed().isEmpty() || !Editando())
        return;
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
    const db::TField* entidade = q->FieldByName(QStringLiteral("ID_ENTIDADE"));
    if (!entidade->IsNull() && !EntidadeAtiva(entidade->AsFloat())) {
        ui::MessageDlg(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro "
                                      "de Entidades! "),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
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
                                  " WHERE NOME LIKE :WordSearch ORDER BY NOME"));
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant banco = F_PesquisaGlobal->Open();
    if (!Escolhido(banco) || !Editando())
        return;
    Campo("CODIGO_BANCO")->SetValue(banco);
    DBEdit10Exit(DBEdit10);
}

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
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = false;
    const QVariant indice = F_PesquisaGlobal->Open();
    if (!Escolhido(indice) || !Editando())
        return;
    Campo("CODIGO_INDICE")->SetValue(indice);
    DBEdit4Exit(DBEdit4);
}
