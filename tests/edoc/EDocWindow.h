#pragma once
// The manager window's test fixture: a company with its manager settings pointing at the local
// manager peer, one authorised NF-e, and the window opened through an entry point with a test
// callback acting as the user while it is shown.
#include "edoc/U_eDoc.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>

namespace edoctest {

const QString kChave = QStringLiteral("41261212345678000195550010000005011000010019");

class EDocWindow : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CGC, CIDADE) "
             "VALUES (1, 'Norix Demonstração Ltda', 'PR', '12.345.678/0001-95', 'MARINGÁ')");
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, PERMITE_CONTIGENCIA_FSDA) VALUES (1, 1, 0)");
        exec("INSERT INTO NORIX_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, "
             "EDOC_SENHA, EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA, ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO) "
             "VALUES (1, 'usuario', '127.0.0.1', :1, 'grupo', :2, '|', ';Sefaz fora do ar; ;Falha de internet ', 1, 5)",
             {QString::number(peer.port()), senha});
        peer.setCredenciais("12345678000195", "grupo", "usuario", senha);
        peer.setValidadeCertificado(QDate::currentDate().addDays(400).toString("dd/MM/yyyy") + " 23:59:59");
        nota(9001, "A", 1, kChave);
        session_->commit();
    }

    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }
    QList<QVariantList> rows(const QString& sql) { return support::rowsOf(*session_, sql); }

    void nota(int id, const QString& situacao, int forma, const QString& chave)
    {
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
             "NUMERO_DOCUMENTO, SERIE, ESPECIE, ID_DESTINATARIO, NOME_DESTINATARIO, DATA_EMISSAO, VALOR_TOTAL, "
             "CHAVE_ACESSO, NUMERO_PROTOCOLO, DATA_AUTORIZACAO, USUARIO_TRANSMISSAO, ORIGEM) "
             "VALUES (:1, :2, :3, 1, 1, 501, '1', 'NFE', 500, 'Metalúrgica Santa Rita Ltda', TRUNC(SYSDATE), 1840.5, "
             ":4, '141260000012345', TRUNC(SYSDATE), 'NORIX_DEMO', 'S')",
             {id, situacao, forma, chave});
    }

    // Opens the manager on the invoice; `acao` acts as the user while it is shown.
    TNFe abre(int id, const std::function<void(TF_eDoc&)>& acao)
    {
        TNFe r;
        abreCom([&](TF_eDoc& e) { r = e.gerenciarNFe(id); }, acao);
        return r;
    }

    // Creates the window, lets `prepara` set it up as the caller would and run an entry point;
    // `acao` acts as the user while it is shown.
    void abreCom(const std::function<void(TF_eDoc&)>& entrada, const std::function<void(TF_eDoc&)>& acao)
    {
        ui::Application->CreateForm(F_eDoc);
        int vistas = 0;
        user.onModal("TF_eDoc", [&](ui::TForm& f) {
            ++vistas;
            acao(static_cast<TF_eDoc&>(f));
            return ui::mrCancel;
        });
        entrada(*F_eDoc);
        core::FreeAndNil(F_eDoc);
        vistasDaJanela = vistas;
    }

    // The user ticks (or clears) a service note's box on the NFS-e tab with the space bar.
    static void marcaNFSe(TF_eDoc& e, int id)
    {
        ASSERT_TRUE(e.Q_NFSe->Locate("ID_NOTA_FISCAL", id));
        e.cxGridNFSeDBTb->View()->SetCurrentColumn(e.cxGridNFSeDBTb->GetColumnByFieldName("SEL")->Index());
        gui::pressKey(*e.cxGridNFSe, ui::VK_SPACE);
    }

    QString picturePath(const QString& name) { return QDir::temp().filePath(name); }

    support::ManagerPeer peer;
    const QString senha = QStringLiteral("segredo-%1").arg(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    int vistasDaJanela = 0;
};

} // namespace edoctest
