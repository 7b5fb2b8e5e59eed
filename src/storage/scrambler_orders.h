// The fixed alphabets of the scrambler: 78 characters (the letters in both cases, the digits and 16
// punctuation marks found in addresses and passwords) in three plain orders and sixteen cipher orders.
// Values already stored depend on every character here, so these strings never change.
#pragma once

#include <string_view>

namespace calvetta::storage::scrambler {

inline constexpr int kAlphabetSize = 78;

// Chosen by the length of the text: first, second for an even length, third for a multiple of three.
inline constexpr std::u16string_view kPlainOrders[] = {
    u"LG2UbnAN/9qkc@Do1a$4Qv05u.?i&EO%tFY#3hrXmS_J6WHz~M-ePfKIsBZ=+lR7Vjgw!*dp:y8xTC",
    u"%n~eraRHjW32V6I!Zkd4FE9PxbysNK0.:MU1#vp7$LuiB=JYG?h*TD5/fQ+m_tOCA8cq&owg-zl@XS",
    u"n:HFm-O!0$q*GEi#t=@_S?syXZpvJ3ewjAlVUI1h8z~cC7/&9orDxP.5TfW6LaMk2QR%b+gKBuN4dY",
};

// Chosen by the first character of the key: "0" to "9", "A" to "E", then one for every other character.
inline constexpr std::u16string_view kCipherOrders[] = {
    u"/jeMB.Gnwm37H_WgPODpNKfI~F:J49U%rs*Z8?0Co2AtiSQy@vYa1zuX$&TE5d=k+cLb#!-xqlh6VR",
    u"IJ*!Y@kM5sl%AVvUOuX#nC9PNohrdBgZx:w_+t0aG.3$4i6-8L~e&b1pmHf7TR=2SQWDzFKy?jcEq/",
    u"cKl$SfuFGPBtN@+7vEDyhR?_qx~i#wWm3JZ=dY!1VQ4*Urk6boH/XT9njgeM:Ls.58&0AOpaI-2%zC",
    u"/_OhDqUV-XosGiTN6j~FnE+v%PS5$91dLeftRJwKxpya7C:u38AMzY2.rl#=!?*H&Wc0I4kZmB@gbQ",
    u"!x#-_$%q:u.IvQLjS0wT51gkyi?EBn@OhCD8+2GAM73Ybo=HJz4d~fK&NRsr*FmZPpeclaU69XVtW/",
    u"/bW.KH=MFPd29Vkv:D~%JlUnx1y-_r3gp*!sBOtYT6uGwXhcq+IE@&5NAa0ezij#o$C48Qm7f?SZLR",
    u"=0KeVNPS3+TIZi#My~_$c?RJ85hDYLumj&d74/wt-f@AXxn:aQpkq.2!G*U1b6OWorv9BHCFEzs%gl",
    u"y29$.n4@o:eL/EQaGxz=vWO-%PU1f0?6+m3s~ZtwYK#NSVljuRrAcp!CF5Hi_dD&h7kbJX*BqIM8gT",
    u"v:odx4TB$X-O=n#~bwicl9kh?5A1*mfJMjKR3YN&G/Hg8!F0@zUWsyrZeI.qp6%uQ_DtLaVE+2PCS7",
    u"*FAV:K.Z1wxa-P2gTDB$~95G!N6%@?jz#0hY_es&fdp8JSX4qmEWuvMHoIUOyn3=lkLb/tiC+cR7Qr",
    u"&ZP.CHoOWdKBeqzV@!c9yTR$j/Ihgr5bJ+SNFM~D70xkuaLvlf1m*iYw-86_AQ=?:4#n3p2%tGEXsU",
    u"G7aKT9@YP4?Olj%x.#we0:5+U1qV3Iui_b/Eg2RQZykmMzfpHvnLB*rA-stNFXo$C&Wd~Dh6=c8J!S",
    u"#r%=/Kt19-p3MI5CojA_xf2!cJH&dqhnLRVQEY7kX*TbaP$OWsB6F~um.yiGU@8:w?e4SZlzD+gvN0",
    u"Wy.+cI=9vL6$NO8tq7T%?A1@lnRhPbCKex/Hgjs5of~i_Jp0*:D&3Q#4-XMkZBmEFYa2S!dzVwGurU",
    u"zU1RV2$jOio8HaI0fAMpuLK46bkZX?dG#n75&yCB:v~c!@FTJNsYDQwth.x3m/Wr_q-+9=E%eSg*lP",
    u"0XY+IrC/Hm$QEel3V._b&y2:?AfxW-PBcqTF*1wtZdu@p!s54~8gj%OKanDNikzJR79#S=LGUMohv6",
};

} // namespace calvetta::storage::scrambler
