/*
 * Turns an exception into a modal message box or, when its text names the online accounting, into
 * the list of recorded inconsistencies. Translate takes the exception and picks the path: either
 * the database rewrites the raw text and the answer fills Memo1, or MostraInconsistenciasContabeis
 * records, shows and clears the inconsistencies. The raw text stays in sMensagemTecnica for the
 * copy command of the memo's context menu. The form owns no query: Translate and executaBloco each
 * create one and free it when done.
 */
#include "framework/U_Erro.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>

#include "framework/Componentes.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Application.h"

TF_Erro* F_Erro = nullptr;

namespace {

// Window size in pixels. The picture, the client area and the place of the OK button are computed
// from it, while the memo has fixed bounds and must be adjusted by hand.
constexpr int largura = 440, altura = 210;

// A white card with a thin frame and a blue strip at the top: the window has no border of its own.
QPixmap fundo()
{
    QPixmap p(largura, altura);
    p.fill(Qt::white);
    QPainter painter(&p);
    QLinearGradient faixa(0, 0, largura, 0);
    faixa.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
    faixa.setColorAt(1, QColor(0x6A, 0x9A, 0xD4));
    painter.fillRect(QRect(0, 0, largura, 28), faixa);
    painter.setPen(Qt::white);
    QFont f = painter.font();
    f.setBold(true);
    f.setPixelSize(13);
    painter.setFont(f);
    painter.drawText(QRect(12, 0, largura - 24, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Mensagem"));
    painter.setPen(QColor(0xC8, 0xD2, 0xDE));
    // The divider lies at y = 210 - 46 = 164, between the memo, which ends at 42 + 112 = 154, and
    // the OK button, which starts at 210 - 38 = 172.
    painter.drawLine(12, altura - 46, largura - 12, altura - 46);
    painter.setPen(QColor(0x1F, 0x4E, 0x8C));
    // Drawn last so the blue strip does not cover it. The outline paints one pixel more than the
    // size given, so 439 by 209 just reaches the last column and row.
    painter.drawRect(0, 0, largura - 1, altura - 1);
    return p;
}

// Runs a PL/SQL block given in pieces. They are joined with nothing between them, so each piece
// must begin with a blank or follow a semicolon: "BEGIN" and "  X;" give "BEGIN  X;".
void executaBloco(std::initializer_list<const char*> linhas)
{
    QString bloco;
    for (const char* l : linhas)
        bloco += QLatin1String(l);
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.Add(bloco);
    q->ExecSQL();
}

} // namespace

TF_Erro::TF_Erro(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_Erro"));
    SetCaption(QStringLiteral("Mensagem"));
    SetBorderStyle(ui::bsNone);
    SetPosition(ui::poScreenCenter);
    SetColor(ui::clWhite);
    SetClientWidth(largura);
    SetClientHeight(altura);

    Image1 = new ui::TImage(this);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->SetParent(this);
    Image1->SetAlign(ui::alClient);
    Image1->SetStretch(true);
    Image1->Picture()->SetPixmap(fundo());

    Image2 = new ui::TImage(this);
    Image2->SetName(QStringLiteral("Image2"));
    Image2->SetParent(this);
    Image2->SetBounds(16, 44, 32, 32);
    Image2->Picture()->SetPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    PopupMenu1 = new ui::TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = new ui::TMenuItem(this);
    Copiarinformaestcnicas1->SetName(QStringLiteral("Copiarinformaestcnicas1"));
    Copiarinformaestcnicas1->SetCaption(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->OnClick = ui::Method(this, &TF_Erro::Copiarinformaestcnicas1Click);
    PopupMenu1->Items()->Add(Copiarinformaestcnicas1);
    Fechar1 = new ui::TMenuItem(this);
    Fechar1->SetName(QStringLiteral("Fechar1"));
    Fechar1->SetCaption(QStringLiteral("Fechar"));
    Fechar1->SetShortCut(QStringLiteral("Enter"));
    Fechar1->OnClick = ui::Method(this, &TF_Erro::SpeedButton1Click);
    PopupMenu1->Items()->Add(Fechar1);

    Memo1 = new ui::TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetParent(this);
    Memo1->SetBounds(64, 42, 360, 112);
    Memo1->SetReadOnly(true);
    Memo1->SetColor(ui::clWhite);
    Memo1->SetParentColor(false);
    // Enter must not be kept by the memo, because it is the shortcut of Fechar1.
    Memo1->SetWantReturns(false);
    Memo1->SetPopupMenu(PopupMenu1);
    Memo1->SetTabStop(true);
    if (auto* frame = qobject_cast<QPlainTextEdit*>(Memo1->Widget()))
        frame->setFrameShape(QFrame::NoFrame);

    SpeedButton1 = CriaSpeedButton(this, this, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"), largura - 92,
                                   altura - 38, 80, 28);
    SpeedButton1->SetFlat(true);
    SpeedButton1->OnClick = ui::Method(this, &TF_Erro::SpeedButton1Click);
}

void TF_Erro::Translate(core::TObject* Sender, const std::exception& E)
{
    const auto* ours = dynamic_cast<const core::Exception*>(&E);
    const QString mensagem = ours ? ours->message() : QString::fromUtf8(E.what());
    if (mensagem.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        MostraInconsistenciasContabeis();
        return;
    }
    // Kept before the query runs, since Memo1 will show only the database's wording.
    sMensagemTecnica = mensagem;
    {
        // The inner block frees the query before ShowModal, so no cursor stays open while the user
        // reads. The message travels as a parameter, so quotes in it need no doubling.
        core::Owned<db::TQuery> q(new db::TQuery(nullptr));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL.Add(QStringLiteral("select norix.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q->ParamByName(QStringLiteral("1"))->SetAsString(mensagem);
        q->Open();
        Memo1->SetText(q->FieldByName(QStringLiteral("mensagem"))->AsString());
    }
    ShowModal();
}

void TF_Erro::MostraInconsistenciasContabeis()
{
    executaBloco({"BEGIN", "  NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;", "END;"});
    TF_ProcessarContabilizacaoInconsistencia* janela = nullptr;
    // Captures the pointer by reference because the window is created later; it is still null here
    // if the creation throws. The window goes before the rows it shows are deleted.
    const auto limpa = [&janela] {
        core::FreeAndNil(janela);
        executaBloco({"BEGIN", "  NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;",
                      "  DELETE NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO;", "END;"});
    };
    try {
        janela = core::Create<TF_ProcessarContabilizacaoInconsistencia>(ui::Application.operator->());
        janela->Q_Inconsistencia->Close();
        janela->Q_Inconsistencia->Open();
        if (!janela->Q_Inconsistencia->IsEmpty())
            janela->ShowModal();
    } catch (...) {
        // The recorded inconsistencies are cleared also when showing them failed; the failure goes on.
        limpa();
        throw;
    }
    // Outside the try, so a failure of the clearing itself does not run it a second time.
    limpa();
}

void TF_Erro::SpeedButton1Click(core::TObject* Sender) { SetModalResult(ui::mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(core::TObject* Sender)
{
    // The empty element leaves a blank line between the shown text and the raw one.
    const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), Memo1->Text(), QString(),
                             QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QGuiApplication::clipboard()->setText(linhas.join(QLatin1Char('\n')));
}
