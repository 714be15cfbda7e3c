/** A deeply reactive copy of a record, as the page shell hands its records to screens. */
export function reactive<T extends object>(record: T): T {
  const state = $state(record);
  return state;
}
