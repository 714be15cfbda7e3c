import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { INTERFACES } from '../test/fakeBridge';
import { button, click, heading } from '../test/dom';
import type { WgInterface } from '../lib/bridge';
import InterfaceListScreen from './InterfaceListScreen.svelte';

function openList(state: { isLoading?: boolean; interfaces?: WgInterface[]; error?: string }) {
  const props = {
    routerConfig: { url: 'http://192.168.1.1', login: 'admin', password: 'secret' },
    isLoading: false,
    interfaces: [],
    error: '',
    onback: vi.fn(),
    onrefresh: vi.fn(),
    ...state,
  };
  render(InterfaceListScreen, props);
  return props;
}

const content = () => heading(/^Интерфейсы/, 3)!.parentElement!.textContent!.replace(/\s+/g, ' ');

describe('InterfaceListScreen', () => {
  it.each([
    ['loading wins over everything', { isLoading: true, interfaces: INTERFACES, error: 'x' }, 'Загрузка интерфейсов...'],
    ['an error wins over the list', { interfaces: INTERFACES, error: 'Ошибка загрузки интерфейсов' }, 'Ошибка загрузки интерфейсов'],
    ['an empty list', {}, 'WireGuard интерфейсы не найдены'],
  ])('%s', (_case, state, shown) => {
    openList(state);
    expect(content()).toContain(shown);
    expect(screen.queryAllByRole('listitem')).toHaveLength(0);
  });

  it('shows one card per interface in list order, with the count in the title', () => {
    openList({ interfaces: INTERFACES });
    expect(heading('Интерфейсы (3)', 3)).toBeTruthy();
    const cards = screen.getAllByRole('listitem').map((card) => [...card.querySelectorAll('dd')].map((value) => value.textContent));
    expect(cards).toEqual([
      ['PPPoE0', 'Провайдер', 'Основной'],
      ['Wireguard0', 'Дом', 'Wireguard'],
      ['Wireguard1', 'Без описания', 'Без типа'],
    ]);
  });

  it('refresh is offered except while loading; back always', async () => {
    const props = openList({ interfaces: INTERFACES });
    await click('Обновить');
    await click('Назад');
    expect(props.onrefresh).toHaveBeenCalledTimes(1);
    expect(props.onback).toHaveBeenCalledTimes(1);
  });

  it('disables refresh while loading', () => {
    openList({ isLoading: true });
    expect(button('Обновить').disabled).toBe(true);
  });
});
