/* The message catalogue interface GLib includes; intl.c answers every text untranslated. */
#ifndef KIOSK_LIBINTL_H
#define KIOSK_LIBINTL_H

#include <locale.h>

/* The category of message catalogues, which the C runtime on Windows lacks (gettext's value). */
#ifndef LC_MESSAGES
#define LC_MESSAGES 1729
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Each answers one of its texts: marked so that a format passed through it is still checked. */
#define KIOSK_ANSWERS(n) __attribute__((__format_arg__(n)))

char *gettext(const char *msgid) KIOSK_ANSWERS(1);
char *dgettext(const char *domain, const char *msgid) KIOSK_ANSWERS(2);
char *dcgettext(const char *domain, const char *msgid, int category) KIOSK_ANSWERS(2);
char *ngettext(const char *msgid, const char *plural, unsigned long n) KIOSK_ANSWERS(1) KIOSK_ANSWERS(2);
char *dngettext(const char *domain, const char *msgid, const char *plural, unsigned long n) KIOSK_ANSWERS(2)
    KIOSK_ANSWERS(3);
char *dcngettext(const char *domain, const char *msgid, const char *plural, unsigned long n, int category)
    KIOSK_ANSWERS(2) KIOSK_ANSWERS(3);
char *textdomain(const char *domain);
char *bindtextdomain(const char *domain, const char *dirname);
char *bind_textdomain_codeset(const char *domain, const char *codeset);

#ifdef __cplusplus
}
#endif

#endif
