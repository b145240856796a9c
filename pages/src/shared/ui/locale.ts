// The pages' texts are English, so the numbers, dates and times inside them follow the English
// rules whatever the machine's locale: a German one would write "18. Dez." into an English
// sentence, a C or POSIX locale would group no digits at all. The hours keep the 24-hour clock.
// The time zone stays the machine's own.

/** The locale of every number, date and time the pages write. */
export const textLocale = "en-US";

const shortDates = new Intl.DateTimeFormat(textLocale, { month: "short", day: "numeric" });
const timesOfDay = new Intl.DateTimeFormat(textLocale, {
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

/** A moment in milliseconds as a date, or null when it is no usable time. */
function dateOf(at: unknown): Date | null {
  if (typeof at !== "number" || !Number.isFinite(at)) return null;
  const date = new Date(at);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The short month name and the day: "Dec 18"; empty for no usable time. */
export function formatShortDate(at: unknown): string {
  const date = dateOf(at);
  return date ? shortDates.format(date) : "";
}

/** The time of day on the 24-hour clock: "02:01"; empty for no usable time. */
export function formatTimeOfDay(at: unknown): string {
  const date = dateOf(at);
  return date ? timesOfDay.format(date) : "";
}
